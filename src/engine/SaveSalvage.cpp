// Salvage reads a damaged file's tables by rowid, stepping over what fails: a scan goes on until
// a row or page cannot be read, then looks for the next start past the damage. The index of
// save_values, read from both ends, names the keys whose rows are gone and finds rows the scan
// could not reach.
#include "engine/SaveSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace engine {

void SqlValueFree::operator()(sqlite3_value* value) const {
  sqlite3_value_free(value);
}

namespace {

using Rowid = sqlite3_int64;
// Called with each row read; column 0 is the rowid, the table's columns follow.
using RowSink = std::function<void(sqlite3_stmt*)>;

// A damaged file can make every start fail in turn; this bounds the work on one table.
constexpr int kMaxProbes = 1 << 16;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

SqlValue Copy(sqlite3_stmt* statement, int column) {
  return SqlValue(sqlite3_value_dup(sqlite3_column_value(statement, column)));
}

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// Walks one table in rowid order with `scan` ("... WHERE rowid >= ?1 ORDER BY rowid"), past
// every stretch of rowids that cannot be read.
class RowidWalk {
 public:
  RowidWalk(sqlite3_stmt* scan, RowSink sink) : scan_(scan), sink_(std::move(sink)) {}

  // True when every row read.
  bool Run() {
    bool whole = true;
    Rowid from = LLONG_MIN;
    while (probes_ < kMaxProbes) {
      std::optional<Rowid> last;
      if (ScanFrom(from, last)) return whole;
      whole = false;
      if (last) {
        if (*last == LLONG_MAX) return whole;
        from = *last + 1;
      }
      const std::optional<Rowid> next = NextReadableStart(from);
      if (!next) return whole;
      from = *next;
    }
    return false;
  }

 private:
  // Reads rows from `from` on; true at the table's end, false at a row that fails.
  bool ScanFrom(Rowid from, std::optional<Rowid>& last) {
    ++probes_;
    sqlite3_bind_int64(scan_, 1, from);
    int rc;
    while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
      last = sqlite3_column_int64(scan_, 0);
      sink_(scan_);
    }
    sqlite3_reset(scan_);
    return rc == SQLITE_DONE;
  }

  // True when the first row at or after `from` reads, or there is none.
  bool StartReads(Rowid from) {
    ++probes_;
    sqlite3_bind_int64(scan_, 1, from);
    const int rc = sqlite3_step(scan_);
    sqlite3_reset(scan_);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  // The smallest start after `failed` that reads: doubling steps find one, halving the gap
  // finds the first (a damaged page holds a run of rowids, and every start past it reads).
  std::optional<Rowid> NextReadableStart(Rowid failed) {
    const uint64_t room = static_cast<uint64_t>(LLONG_MAX) - static_cast<uint64_t>(failed);
    uint64_t bad = 0;  // offsets from `failed`: `bad` fails, `good` reads
    std::optional<uint64_t> good;
    for (uint64_t step = 1; step <= room && probes_ < kMaxProbes; step <<= 1) {
      if (StartReads(static_cast<Rowid>(static_cast<uint64_t>(failed) + step))) {
        good = step;
        break;
      }
      bad = step;
      if (step > room / 2) break;
    }
    if (!good && bad < room && probes_ < kMaxProbes &&
        StartReads(static_cast<Rowid>(static_cast<uint64_t>(failed) + room))) {
      good = room;
    }
    if (!good) return std::nullopt;
    while (*good - bad > 1 && probes_ < kMaxProbes) {
      const uint64_t mid = bad + (*good - bad) / 2;
      if (StartReads(static_cast<Rowid>(static_cast<uint64_t>(failed) + mid))) {
        good = mid;
      } else {
        bad = mid;
      }
    }
    return static_cast<Rowid>(static_cast<uint64_t>(failed) + *good);
  }

  sqlite3_stmt* scan_;
  RowSink sink_;
  int probes_ = 0;
};

// Keeps a row of save_values (columns: rowid, key, type, value) unless its key is not text,
// which only damage makes.
void AddValueRow(sqlite3_stmt* row, std::map<Rowid, SalvagedFile::Row>& rows) {
  if (sqlite3_column_type(row, 1) != SQLITE_TEXT) return;
  rows.try_emplace(sqlite3_column_int64(row, 0),
                   SalvagedFile::Row{Text(row, 1), Copy(row, 2), Copy(row, 3)});
}

// The index's entries, key by rowid; true when it read from end to end in one pass.
bool ReadIndex(sqlite3* db, std::map<Rowid, std::string>& keys) {
  bool whole = false;
  for (const char* order : {"ASC", "DESC"}) {
    const std::string sql =
        std::string(
            "SELECT key, rowid FROM save_values INDEXED BY sqlite_autoindex_save_values_1 "
            "ORDER BY key ") +
        order;
    Statement scan(db, sql.c_str());
    if (!scan.get()) return false;
    int rc;
    while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
      if (sqlite3_column_type(scan.get(), 0) == SQLITE_TEXT) {
        keys.try_emplace(sqlite3_column_int64(scan.get(), 1), Text(scan.get(), 0));
      }
    }
    if (rc == SQLITE_DONE) {
      whole = true;
      break;  // the other direction has nothing more
    }
  }
  return whole;
}

// Reads save_values into `file`: the walk, then the rows the index points at that the walk missed.
void SalvageValues(sqlite3* db, SalvagedFile& file) {
  std::map<Rowid, SalvagedFile::Row> rows;
  Statement scan(
      db, "SELECT rowid, key, type, value FROM save_values WHERE rowid >= ?1 ORDER BY rowid");
  bool rowsWhole = false;
  if (scan.get()) {
    rowsWhole = RowidWalk(scan.get(), [&rows](sqlite3_stmt* row) { AddValueRow(row, rows); }).Run();
  } else {
    const int code = sqlite3_errcode(db) & 0xff;
    rowsWhole = code != SQLITE_CORRUPT && code != SQLITE_NOTADB;  // no such table: nothing lost
  }
  std::map<Rowid, std::string> indexed;
  const bool indexWhole = ReadIndex(db, indexed);
  Statement one(db, "SELECT rowid, key, type, value FROM save_values WHERE rowid = ?1");
  for (const auto& entry : indexed) {
    if (!one.get() || rows.count(entry.first)) continue;
    sqlite3_bind_int64(one.get(), 1, entry.first);
    if (sqlite3_step(one.get()) == SQLITE_ROW) AddValueRow(one.get(), rows);
    sqlite3_reset(one.get());
  }

  // One row per key: the one the index names, else the latest.
  std::map<std::string, Rowid> chosen;
  for (const auto& [rowid, row] : rows) {
    auto [it, added] = chosen.try_emplace(row.key, rowid);
    const auto named = indexed.find(it->second);
    const bool indexNamesKept = named != indexed.end() && named->second == row.key;
    if (!added && !indexNamesKept) it->second = rowid;
  }
  for (const auto& [key, rowid] : chosen) {
    file.values.push_back(std::move(rows.at(rowid)));
  }
  std::set<std::string> lost;
  for (const auto& entry : indexed) {
    if (!chosen.count(entry.second)) lost.insert(entry.second);
  }
  file.lostKeys.assign(lost.begin(), lost.end());
  file.unnamedLoss = !rowsWhole && !indexWhole;
}

void SalvageKept(sqlite3* db, SalvagedFile& file) {
  Statement scan(db,
                 "SELECT rowid, key, type, value, kept_at, reason FROM kept_values "
                 "WHERE rowid >= ?1 ORDER BY rowid");
  if (!scan.get()) return;
  RowidWalk(scan.get(), [&file](sqlite3_stmt* row) {
    std::vector<SqlValue> columns;
    for (int i = 1; i <= 5; ++i) columns.push_back(Copy(row, i));
    file.kept.push_back(std::move(columns));
  }).Run();
}

}  // namespace

SalvagedFile SalvageSaveFile(const std::string& path, const std::string& vfs) {
  SalvagedFile file;
  sqlite3* db = nullptr;
  // Opened as the store opens it, with the exclusive lock that keeps a log's index in memory:
  // a read-only connection would leave a log and its index file behind. Nothing is written.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE,
                      vfs.empty() ? nullptr : vfs.c_str()) == SQLITE_OK) {
    // Checks each cell's bounds as it is read, so a damaged one fails instead of reading junk.
    sqlite3_exec(db,
                 "PRAGMA query_only=ON; PRAGMA locking_mode=EXCLUSIVE; PRAGMA cell_size_check=ON",
                 nullptr, nullptr, nullptr);
    SalvageValues(db, file);
    SalvageKept(db, file);
  } else {
    file.unnamedLoss = true;
  }
  sqlite3_close_v2(db);
  return file;
}

}  // namespace engine
