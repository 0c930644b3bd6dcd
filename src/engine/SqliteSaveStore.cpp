// The SQLite save store: opening with a damage check and reading every row, the per-type row
// encoding, and the file's writer side (its first job and one transaction per batch of saves).
#include "engine/SqliteSaveStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ratio>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/SaveSalvage.h"
#include "engine/SaveSidecars.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Stored date-times are nanoseconds; the clock's tick must convert to that without loss.
static_assert(std::ratio_divide<std::chrono::system_clock::period, std::nano>::den == 1,
              "system_clock ticks must be a whole number of nanoseconds");

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS save_values ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO save_values (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectAll = "SELECT key, type, value FROM save_values ORDER BY key";
constexpr const char* kCreateKeptTable =
    "CREATE TABLE IF NOT EXISTS kept_values ("
    "key TEXT, type TEXT, value, kept_at TEXT, reason TEXT)";
// Copies the row of ?1 aside when a save of another type (?2) is about to replace it.
constexpr const char* kKeepReplaced =
    "INSERT INTO kept_values (key, type, value, kept_at, reason) "
    "SELECT key, type, value, ?3, 'replaced by a value of type ' || ?2 FROM save_values "
    "WHERE key = ?1 AND type IS NOT ?2";
constexpr const char* kKeepUnreadable =
    "INSERT INTO kept_values (key, type, value, kept_at, reason) "
    "SELECT key, type, value, ?2, ?3 FROM save_values WHERE key = ?1";
constexpr const char* kInsertKept =
    "INSERT INTO kept_values (key, type, value, kept_at, reason) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kDeleteKey = "DELETE FROM save_values WHERE key = ?1";

// The columns each table must have, in order, and which of them is the primary key (none: -1).
struct TableShape {
  const char* name;
  std::vector<std::string> columns;
  int primaryKey;
  // Declared types, upper case; a column without one keeps each value as it was bound, which
  // the value column needs (a TEXT column would give back a saved int as text).
  std::vector<std::string> types;
};
const TableShape kValuesShape{"save_values", {"key", "type", "value"}, 0, {"TEXT", "TEXT", ""}};
const TableShape kKeptShape{"kept_values",
                            {"key", "type", "value", "kept_at", "reason"},
                            -1,
                            {"TEXT", "TEXT", "", "TEXT", "TEXT"}};

// How long opening waits for another copy of the game that is just closing the file.
constexpr int kBusyWaitMs = 500;

// Log pages after which the writer folds the log into the file (SQLite's own default, said
// here so it stays put): a commit adds one or two, so a fold comes every few hundred saves.
// The browser build copies the bytes that changed since its last copy to IndexedDB after every
// commit: there the writer folds the log into the file and empties it after each commit, so a
// commit costs the few blocks of the file's pages it changed, not the log's new pages. The
// automatic fold stays as a bound should one of those folds fail.
#if defined(__EMSCRIPTEN__)
constexpr const char* kCheckpointSetup =
    "PRAGMA wal_autocheckpoint=16; PRAGMA journal_size_limit=65536";
constexpr const char* kFoldAfterCommit = "PRAGMA wal_checkpoint(TRUNCATE)";
#else
constexpr const char* kCheckpointSetup = "PRAGMA wal_autocheckpoint=1000";
constexpr const char* kFoldAfterCommit = nullptr;
#endif

// Files SQLite may keep beside the database; they belong to it and move with it.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

// Resets a statement when a use ends, so it holds no lock and no stale bindings.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

enum class OpenStatus { Ok, Damaged, InUse, Foreign, Failed };

// A row that cannot be decoded: its key and why.
struct Unreadable {
  std::string key;
  std::string reason;
};

// What a fresh file takes over from the damaged file it replaces, written by its first job.
struct Restored {
  std::vector<SalvagedFile::Row> values;  // decodable rows, for save_values
  std::vector<std::pair<SalvagedFile::Row, std::string>> unreadable;  // with why, for kept_values
  std::vector<std::vector<SqlValue>> kept;  // the damaged file's kept_values rows
};

// One try at opening a save file; owns the connection until it is handed on.
struct Attempt {
  OpenStatus status = OpenStatus::Failed;
  std::string reason;
  sqlite3* db = nullptr;
  std::map<std::string, SaveStore::Value> values;
  std::vector<Unreadable> unreadable;

  Attempt() = default;
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;
  ~Attempt() { Close(); }

  void Close() {
    sqlite3_close_v2(db);
    db = nullptr;
    values.clear();
    unreadable.clear();
  }
  // Damage is a file that is not a database or whose pages are broken; a lock held by another
  // connection means another copy of the game; anything else (unreadable, no room) leaves the
  // file alone.
  // Another program's database: never written, never moved.
  void Refuse(std::string why) {
    status = OpenStatus::Foreign;
    reason = std::move(why);
    // Closing would fold that database's log into it.
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Close();
  }
  void Fail(int code, std::string why) {
    const int primary = code & 0xff;
    status = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? OpenStatus::Damaged
             : (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)  ? OpenStatus::InUse
                                                                     : OpenStatus::Failed;
    reason = std::move(why);
    Close();
  }
};

std::string ErrorText(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : "out of memory";
}

// The integrity check's report, on one line and without its "*** in database main ***" heading.
std::string OneLine(std::string text) {
  const std::string heading = "*** in database main ***";
  if (text.rfind(heading, 0) == 0) text.erase(0, heading.size());
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Runs the integrity check; returns SQLITE_OK with an empty `problem` when the file is sound.
int CheckIntegrity(sqlite3* db, std::string& problem) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(check, 0);
      const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
      if (verdict != "ok") problem = verdict.empty() ? "integrity check failed" : OneLine(verdict);
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) problem = ErrorText(db);
  sqlite3_finalize(check);
  return rc;
}

// False for a non-empty file that does not begin with SQLite's header. Such a file is judged
// before SQLite opens it, since SQLite would clear a journal or log it finds beside it.
bool HasDatabaseHeader(const std::string& path) {
  static constexpr char kHeader[] = "SQLite format 3";  // with its '\0', 16 bytes
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  char start[sizeof kHeader] = {};
  in.read(start, sizeof start);
  if (in.gcount() == 0) return true;
  return in.gcount() == sizeof start && std::memcmp(start, kHeader, sizeof start) == 0;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

int BindKey(sqlite3_stmt* statement, const std::string& key) {
  return sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Prepares `sql`, lets `bind` bind its parameters, runs it once and finalizes it: for the first
// job's one-off writes.
template <class Bind>
int RunOnce(sqlite3* db, const char* sql, const Bind& bind) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) rc = bind(statement);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The time a row is kept aside, in UTC: "2024-03-05T07:08:09Z".
std::string UtcStamp() {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

// Checks that `shape.name`, when present, is a table with exactly our columns and key; a table
// of our name in any other shape is someone else's data (or ours damaged), never written into.
// `present` tells whether there is anything of that name.
int CheckShape(sqlite3* db, const TableShape& shape, std::string& problem, bool& present) {
  sqlite3_stmt* info = nullptr;
  int rc = sqlite3_prepare_v2(
      db,
      "SELECT m.type, p.name, p.pk, upper(p.type) FROM sqlite_schema AS m "
      "LEFT JOIN pragma_table_info(m.name) AS p WHERE m.name = ?1 ORDER BY p.cid",
      -1, &info, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(info, 1, shape.name, -1, SQLITE_STATIC);
  std::vector<std::string> columns, types;
  int primaryKey = -1, keyColumns = 0;
  std::string kind;
  while (rc == SQLITE_OK && (rc = sqlite3_step(info)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    kind = ColumnText(info, 0);
    if (sqlite3_column_type(info, 1) == SQLITE_NULL) continue;
    if (sqlite3_column_int(info, 2) != 0) {
      primaryKey = static_cast<int>(columns.size());
      ++keyColumns;
    }
    columns.push_back(ColumnText(info, 1));
    types.push_back(ColumnText(info, 3));
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) problem = ErrorText(db);
  sqlite3_finalize(info);
  present = !kind.empty();
  if (rc != SQLITE_OK || kind.empty()) return rc;
  if (kind != "table") {
    problem = std::string("\"") + shape.name + "\" is a " + kind + ", not a table";
  } else if (columns != shape.columns) {
    std::string names;
    for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
    problem = std::string("table \"") + shape.name + "\" has the columns (" + names + ")";
  } else if (types != shape.types) {
    for (size_t i = 0; i < types.size(); ++i) {
      if (types[i] == shape.types[i]) continue;
      problem = std::string("column \"") + shape.name + "." + columns[i] + "\" is declared " +
                (types[i].empty() ? std::string("without a type") : "as " + types[i]);
      break;
    }
  } else if (keyColumns != (shape.primaryKey < 0 ? 0 : 1) || primaryKey != shape.primaryKey) {
    problem =
        std::string("table \"") + shape.name + "\" " +
        (shape.primaryKey < 0 ? std::string("has a primary key")
                              : "has no unique key on \"" +
                                    shape.columns[static_cast<size_t>(shape.primaryKey)] + "\"");
  }
  return SQLITE_OK;
}

// Runs `sql`, which gives one row of one integer, into `out`.
int QueryInt(sqlite3* db, const char* sql, sqlite3_int64& out) {
  sqlite3_stmt* query = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(query);
  if (rc == SQLITE_ROW) {
    out = sqlite3_column_int64(query, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(query);
  return rc;
}

// Every name that `sql` lists (in its first column) quoted, each after the words in its second
// column when there is one: "a view \"v\", a trigger \"t\"".
int ListNames(sqlite3* db, const char* sql, std::string& names) {
  sqlite3_stmt* list = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &list, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(list)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const std::string words = sqlite3_column_count(list) > 1 ? ColumnText(list, 1) + " " : "";
    names += (names.empty() ? "" : ", ") + words + "\"" + ColumnText(list, 0) + "\"";
  }
  sqlite3_finalize(list);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Sets `problem` when the file is another program's database: marked with another application
// id, or unmarked (as our files were before the mark) and holding a table that is not ours.
int CheckOwner(sqlite3* db, std::string& problem) {
  sqlite3_int64 id = 0;
  int rc = QueryInt(db, "PRAGMA application_id", id);
  if (rc != SQLITE_OK || id == SqliteSaveStore::kApplicationId) return rc;
  if (id != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(id));
    problem = std::string("its application id is ") + hex;
    return SQLITE_OK;
  }
  std::string tables;
  rc = ListNames(db,
                 "SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                 "name NOT IN ('save_values', 'kept_values') AND name NOT LIKE 'sqlite\\_%' "
                 "ESCAPE '\\' ORDER BY name",
                 tables);
  if (rc == SQLITE_OK && !tables.empty()) problem = "it holds the tables " + tables;
  return rc;
}

// Sets `problem` when our tables take saves they would not give back: a trigger, view or index
// of any kind beside them, or a table kept WITHOUT ROWID.
int CheckExtras(sqlite3* db, std::string& problem) {
  std::string extras;
  int rc = ListNames(db,
                     "SELECT name, (CASE WHEN type = 'index' THEN 'an ' ELSE 'a ' END) || type "
                     "FROM sqlite_schema WHERE "
                     "NOT (type = 'table' AND name IN ('save_values', 'kept_values')) AND "
                     "NOT (type = 'index' AND name = 'sqlite_autoindex_save_values_1') "
                     "ORDER BY name",
                     extras);
  if (rc != SQLITE_OK) return rc;
  if (!extras.empty()) {
    problem = "it has " + extras;
    return SQLITE_OK;
  }
  // (A STRICT table never gets here: it must declare a type for every column, and CheckShape
  // refuses a typed value column.)
  std::string withoutRowid;
  rc = ListNames(db,
                 "SELECT name FROM pragma_table_list WHERE schema = 'main' AND "
                 "name IN ('save_values', 'kept_values') AND wr ORDER BY name",
                 withoutRowid);
  if (!withoutRowid.empty()) problem = "tables WITHOUT ROWID " + withoutRowid;
  return rc;
}

// True when a rollback journal (by its magic number) lies beside the file. A new file whose first
// transaction was cut short by a power loss may have no header yet; SQLite's rollback from the
// journal is what repairs it, so such a file is not judged by its header.
bool HasJournal(const std::string& path) {
  static constexpr unsigned char kMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::ifstream in(path + "-journal", std::ios::binary);
  char start[sizeof kMagic] = {};
  in.read(start, sizeof start);
  return in.gcount() == sizeof start && std::memcmp(start, kMagic, sizeof start) == 0;
}

// True when a write-ahead log (by its magic number, either byte order) lies beside the file. A
// power cut while the log was being folded in may tear the file's first page; the log still
// holds that page and the next opening reads it from there.
bool HasLog(const std::string& path) {
  std::ifstream in(path + "-wal", std::ios::binary);
  unsigned char start[4] = {};
  in.read(reinterpret_cast<char*>(start), sizeof start);
  return in.gcount() == sizeof start && start[0] == 0x37 && start[1] == 0x7f && start[2] == 0x06 &&
         (start[3] == 0x82 || start[3] == 0x83);
}

std::optional<SaveStore::Value> DecodeRow(sqlite3_stmt* statement, int column,
                                          std::string& problem);
std::optional<SaveStore::Value> DecodeSalvaged(const SalvagedFile::Row& row, std::string& problem);

// Reads every row of save_values into `a.values`; rows that cannot be decoded go to
// `a.unreadable` for the writer to move aside.
int ReadRows(Attempt& a, std::string& problem) {
  sqlite3_stmt* all = nullptr;
  int rc = sqlite3_prepare_v2(a.db, kSelectAll, -1, &all, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(all)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    std::string why;
    std::optional<SaveStore::Value> value = DecodeRow(all, 1, why);
    if (value) {
      a.values.emplace(ColumnText(all, 0), std::move(*value));
    } else {
      a.unreadable.push_back({ColumnText(all, 0), why});
    }
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) problem = ErrorText(a.db);
  sqlite3_finalize(all);
  return rc;
}

// Opens, locks, checks and reads the file; writes nothing, so no sync happens on the caller's
// thread (except SQLite rolling back a journal an older version left, once).
void TryOpen(const std::string& path, const std::string& vfs, Attempt& a) {
  if (!HasJournal(path) && !HasLog(path) && !HasDatabaseHeader(path)) {
    return a.Fail(SQLITE_NOTADB, "not a database file");
  }
  int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           vfs.empty() ? nullptr : vfs.c_str());
  if (rc != SQLITE_OK) return a.Fail(SQLITE_CANTOPEN, ErrorText(a.db));
  // SQLite falls back to reading a file it may not write; every save would then fail.
  if (sqlite3_db_readonly(a.db, "main") == 1) {
    return a.Fail(SQLITE_READONLY, "the file cannot be written");
  }
  sqlite3_extended_result_codes(a.db, 1);
  // Another copy of the game may be closing the file just now.
  sqlite3_busy_timeout(a.db, kBusyWaitMs);

  // The store holds the file's write lock for as long as it is open, so a second copy of the
  // game on the same file is refused instead of overwriting this one's saves. The lock is the
  // operating system's own: it goes with the process, however that ends. Taken before the log
  // is first touched, the exclusive mode also keeps the log's index in memory, with no shared
  // memory file.
  rc = sqlite3_exec(a.db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return a.Fail(rc, ErrorText(a.db));
  // A new (empty) file has nothing to read, and a transaction on it would make and sync a first
  // page here: the writer's first job takes the lock instead.
  std::error_code ec;
  if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) {
    a.status = OpenStatus::Ok;
    return;
  }
  rc = sqlite3_exec(a.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return a.Fail(rc, ErrorText(a.db));

  std::string problem;
  // Another program's file is left as it is, damaged or not; an unreadable schema is damage,
  // which the integrity check reports.
  if (CheckOwner(a.db, problem) == SQLITE_OK && !problem.empty()) return a.Refuse(problem);
  problem.clear();
  rc = CheckIntegrity(a.db, problem);
  if (rc != SQLITE_OK) return a.Fail(rc, problem);
  if (!problem.empty()) return a.Fail(SQLITE_CORRUPT, problem);
  bool hasValues = false;
  for (const TableShape* shape : {&kValuesShape, &kKeptShape}) {
    bool present = false;
    rc = CheckShape(a.db, *shape, problem, present);
    if (rc != SQLITE_OK) return a.Fail(rc, problem);
    if (!problem.empty()) return a.Fail(SQLITE_NOTADB, "not a save file: " + problem);
    if (shape == &kValuesShape) hasValues = present;
  }
  rc = CheckExtras(a.db, problem);
  if (rc != SQLITE_OK) return a.Fail(rc, ErrorText(a.db));
  if (!problem.empty()) return a.Fail(SQLITE_NOTADB, "not a save file: " + problem);
  if (hasValues) {
    rc = ReadRows(a, problem);
    if (rc != SQLITE_OK) return a.Fail(rc, problem);
  }
  // Ends the reading transaction, which wrote nothing; the lock taken above stays held.
  rc = sqlite3_exec(a.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return a.Fail(rc, ErrorText(a.db));
  a.status = OpenStatus::Ok;
}

// Renames the damaged file and its sidecars to `kept`. The sidecars go first: they belong to the
// damaged file and must not be left beside the fresh store.
bool MoveAside(const std::string& path, const std::string& kept, std::string& error) {
  std::error_code ec;
  for (const char* suffix : kSidecars) {
    const fs::path sidecar = path + suffix;
    if (!fs::exists(sidecar, ec)) continue;
    fs::rename(sidecar, kept + suffix, ec);
    if (ec) {
      error = sidecar.string() + ": " + ec.message();
      return false;
    }
  }
  fs::rename(path, kept, ec);
  if (ec) error = ec.message();
  return !ec;
}

// The file `path` leads to through any links; `path` itself when it is no link.
std::string FollowLinks(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

// Moves a journal or log that does not belong to the save file `real` (at `path`) aside, so
// SQLite does not apply it, with one line each. False, with `error` set, when one cannot be
// moved: then the file is not opened.
bool KeepForeignSidecars(const std::string& path, const std::string& real, std::string& error) {
  using Check = std::string (*)(const std::string&, int32_t);
  for (const auto& [suffix, check] :
       {std::pair<const char*, Check>{"-journal", ForeignJournal}, {"-wal", ForeignLog}}) {
    const std::string why = check(real, SqliteSaveStore::kApplicationId);
    if (why.empty()) continue;
    const std::string sidecar = real + suffix;
    const std::string kept =
        SqliteSaveStore::SetAsideName(sidecar, std::chrono::system_clock::now());
    std::error_code ec;
    fs::rename(sidecar, kept, ec);
    if (ec) {
      error = "SAVE: cannot open \"" + path + "\": \"" + sidecar + "\" is not its own (" + why +
              ") and could not be moved aside: " + ec.message();
      return false;
    }
    std::fprintf(stderr,
                 "SAVE: \"%s\" does not belong to \"%s\" (%s); kept it as \"%s\" and did not "
                 "apply it\n",
                 sidecar.c_str(), path.c_str(), why.c_str(), kept.c_str());
  }
  return true;
}

// The keys a salvage lost, for the message: ` "A", "B"`.
std::string QuotedList(const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& key : keys) list += (list.empty() ? "\"" : ", \"") + key + "\"";
  return list;
}

// Reads what is still readable out of the damaged file `real` (the save at `path`), moves the
// file and its sidecars aside and says so in one line. False, with `error` set, when the file
// cannot be moved: then nothing was changed.
bool SetAsideDamaged(const std::string& path, const std::string& real, const std::string& vfs,
                     const std::string& reason, Restored& restored, std::string& error) {
  SalvagedFile salvaged;
  if (HasDatabaseHeader(real)) salvaged = SalvageSaveFile(real, vfs);
  const std::string kept = SqliteSaveStore::SetAsideName(real, std::chrono::system_clock::now());
  std::string moveError;
  if (!MoveAside(real, kept, moveError)) {
    error = "SAVE: \"" + path + "\" is damaged (" + reason +
            ") and could not be moved aside: " + moveError;
    return false;
  }
  std::string outcome = "started a fresh save";
  if (!salvaged.values.empty() || !salvaged.kept.empty()) {
    const size_t n = salvaged.values.size();
    outcome +=
        " with the " + std::to_string(n) + (n == 1 ? " value" : " values") + " still readable";
  }
  if (!salvaged.lostKeys.empty()) outcome += "; lost the keys " + QuotedList(salvaged.lostKeys);
  if (salvaged.unnamedLoss) {
    outcome += salvaged.lostKeys.empty() ? "; lost rows whose keys cannot be read"
                                         : " and rows whose keys cannot be read";
  }
  std::fprintf(stderr, "SAVE: \"%s\" is damaged (%s); kept it as \"%s\" and %s\n", path.c_str(),
               reason.c_str(), kept.c_str(), outcome.c_str());
  for (SalvagedFile::Row& row : salvaged.values) restored.values.push_back(std::move(row));
  restored.kept = std::move(salvaged.kept);
  return true;
}

// Decodes the salvaged rows into `values`; those that do not decode go to the kept table.
void TakeRestored(Restored& restored, std::map<std::string, SaveStore::Value>& values) {
  std::vector<SalvagedFile::Row> readable;
  for (SalvagedFile::Row& row : restored.values) {
    std::string why;
    if (auto value = DecodeSalvaged(row, why)) {
      values.insert_or_assign(row.key, std::move(*value));
      readable.push_back(std::move(row));
    } else {
      restored.unreadable.emplace_back(std::move(row), why);
    }
  }
  restored.values = std::move(readable);
}

// Why `path` cannot hold a save file, or "" when it can: what is there (following links) must be
// a regular file or nothing, so a folder, a pipe (which would block the reading) or a device is
// refused, and so is a link to nothing, which SQLite would follow to create a file elsewhere.
std::string PathProblem(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) {
    return S_ISLNK(link.st_mode) && errno == ENOENT ? "it is a link to a missing file"
                                                    : std::strerror(errno);
  }
  if (S_ISREG(target.st_mode)) return "";
  if (S_ISDIR(target.st_mode)) return "it is a folder";
  if (S_ISFIFO(target.st_mode)) return "it is a pipe";
  if (S_ISSOCK(target.st_mode)) return "it is a socket";
  if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode)) return "it is a device";
  return "it is not a regular file";
}

void ReportKey(const std::string& key, const std::string& what) {
  std::fprintf(stderr, "SAVE: key \"%s\": %s\n", key.c_str(), what.c_str());
}

std::optional<SaveStore::BoolMap> DecodeMap(const std::string& text, std::string& problem) {
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problem = "stored map is not a JSON object";
    return std::nullopt;
  }
  SaveStore::BoolMap map;
  for (const auto& [name, flag] : doc.items()) {
    int key = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), key);
    // Only the form we write ("-3", not "+3" or "03"), so two texts never name one key.
    if (ec != std::errc() || end != name.data() + name.size() || std::to_string(key) != name) {
      problem = "stored map key \"" + name + "\" is not a 32-bit whole number";
      return std::nullopt;
    }
    if (!flag.is_boolean()) {
      problem = "stored map value at key " + name + " is not true or false";
      return std::nullopt;
    }
    map[key] = flag.get<bool>();
  }
  return map;
}

// A stored value as SQLite gives it back: its storage class and its integer or text form.
struct StoredValue {
  int storage;
  sqlite3_int64 integer;
  std::string text;
};

// Decodes a row's type tag and stored value; on failure says why in `problem`.
std::optional<SaveStore::Value> DecodeValue(const std::string& type, const StoredValue& stored,
                                            std::string& problem) {
  if (type == "map") {
    if (stored.storage != SQLITE_TEXT) {
      problem = "stored map is not text";
      return std::nullopt;
    }
    auto map = DecodeMap(stored.text, problem);
    if (!map) return std::nullopt;
    return SaveStore::Value(std::move(*map));
  }
  if (type != "int" && type != "bool" && type != "datetime") {
    problem = "unknown stored type \"" + type + "\"";
    return std::nullopt;
  }
  if (stored.storage != SQLITE_INTEGER) {
    problem = "stored " + type + " is not an integer";
    return std::nullopt;
  }
  const sqlite3_int64 n = stored.integer;
  if (type == "int") {
    if (n < INT_MIN || n > INT_MAX) {
      problem = "stored int " + std::to_string(n) + " is outside the 32-bit range";
      return std::nullopt;
    }
    return SaveStore::Value(static_cast<int>(n));
  }
  if (type == "bool") {
    if (n != 0 && n != 1) {
      problem = "stored bool " + std::to_string(n) + " is neither 0 nor 1";
      return std::nullopt;
    }
    return SaveStore::Value(n == 1);
  }
  const auto sinceEpoch =
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(n));
  return SaveStore::Value(SaveStore::DateTime(sinceEpoch));
}

// Decodes the (type, value) pair starting at `column`.
std::optional<SaveStore::Value> DecodeRow(sqlite3_stmt* statement, int column,
                                          std::string& problem) {
  // Each column is read in its own storage class only: a conversion would change what is kept.
  const int storage = sqlite3_column_type(statement, column + 1);
  const StoredValue stored{
      storage, storage == SQLITE_INTEGER ? sqlite3_column_int64(statement, column + 1) : 0,
      storage == SQLITE_TEXT ? ColumnText(statement, column + 1) : ""};
  return DecodeValue(ColumnText(statement, column), stored, problem);
}

// Decodes a row read out of a damaged file.
std::optional<SaveStore::Value> DecodeSalvaged(const SalvagedFile::Row& row, std::string& problem) {
  const auto text = [](sqlite3_value* value) {
    if (sqlite3_value_type(value) != SQLITE_TEXT) return std::string();
    const unsigned char* chars = sqlite3_value_text(value);
    return chars ? std::string(reinterpret_cast<const char*>(chars),
                               static_cast<size_t>(sqlite3_value_bytes(value)))
                 : std::string();
  };
  const int storage = sqlite3_value_type(row.value.get());
  const StoredValue stored{storage,
                           storage == SQLITE_INTEGER ? sqlite3_value_int64(row.value.get()) : 0,
                           text(row.value.get())};
  return DecodeValue(text(row.type.get()), stored, problem);
}

// Binds the type tag and value of one row to parameters 2 and 3 of the upsert.
int BindValue(sqlite3_stmt* statement, const SaveStore::Value& value) {
  return std::visit(
      [statement](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        const auto tag = [statement](const char* name) {
          return sqlite3_bind_text(statement, 2, name, -1, SQLITE_STATIC);
        };
        int rc = SQLITE_OK;
        if constexpr (std::is_same_v<T, int>) {
          if ((rc = tag("int")) == SQLITE_OK) rc = sqlite3_bind_int64(statement, 3, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          if ((rc = tag("bool")) == SQLITE_OK) rc = sqlite3_bind_int64(statement, 3, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, SaveStore::DateTime>) {
          const auto ns =
              std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch());
          if ((rc = tag("datetime")) == SQLITE_OK)
            rc = sqlite3_bind_int64(statement, 3, ns.count());
        } else {
          Json doc = Json::object();
          for (const auto& [key, flag] : v) doc[std::to_string(key)] = flag;
          const std::string text = doc.dump();
          if ((rc = tag("map")) == SQLITE_OK) {
            rc = sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
          }
        }
        return rc;
      },
      value);
}

// The file's writer side: after opening, the only user of the connection. Every call runs on
// the save writer (see SaveWriter::Sink).
class FileSink final : public SaveWriter::Sink {
 public:
  // `fresh`: the file is new (or empty), so nobody waits for Start; its failure is reported
  // here, and `made` (the files the opening created) removed.
  FileSink(std::string path, sqlite3* db, std::vector<Unreadable> unreadable,
           std::function<void()> onCommit, bool fresh, std::vector<std::string> made)
      : path_(std::move(path)),
        db_(db),
        unreadable_(std::move(unreadable)),
        onCommit_(std::move(onCommit)),
        fresh_(fresh),
        made_(std::move(made)) {}
  ~FileSink() override {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(keep_);
    // Folds the log into the file, syncs it and removes the log.
    sqlite3_close_v2(db_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool Start() override;
  void Commit(const std::vector<SaveWriter::Entry>& batch) override;
  // Rows read out of a damaged file, for the first job to write into this fresh one.
  void Restore(Restored restored) { restored_ = std::move(restored); }
  // Why Start failed, and SQLite's code for it; read once WaitForStart has returned.
  const std::string& StartError() const { return startError_; }
  int StartCode() const { return startCode_; }

 private:
  // The jobs themselves; Start and Commit add the commit hook after each.
  bool StartFile();
  // After a failed start of a fresh file: says so once, closes it and removes what was made.
  void GiveUpFreshFile();
  void CommitBatch(const std::vector<SaveWriter::Entry>& batch);
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  int KeepUnreadableRows();
  int WriteRestoredRows();
  // Inside a write: marks the file as ours and gives the commit the next number.
  int Stamp();
  // After a commit, in the browser build: the log folded into the file and emptied.
  void FoldAfterCommit();
  // Runs one save inside the open transaction; `kept` tells whether an old row was kept aside.
  int Apply(const SaveWriter::Entry& entry, const char* tag, bool& kept);

  std::string path_;
  sqlite3* db_;
  std::vector<Unreadable> unreadable_;
  std::function<void()> onCommit_;
  bool fresh_;
  std::vector<std::string> made_;
  Restored restored_;
  // The number of the last commit, kept in the header (see Stamp).
  sqlite3_int64 commitNumber_ = 0;
  sqlite3_int64 stamping_ = 0;  // the number the open transaction will have
  std::string startError_;
  int startCode_ = SQLITE_OK;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* keep_ = nullptr;  // copies a row aside before a save of another type
};

constexpr const char* kTags[] = {"int", "bool", "datetime", "map"};
static_assert(std::size(kTags) == std::variant_size_v<SaveStore::Value>);

bool FileSink::Start() {
  const bool started = StartFile();
  if (!started && fresh_) GiveUpFreshFile();
  if (started) FoldAfterCommit();
  if (onCommit_) onCommit_();
  return started;
}

void FileSink::FoldAfterCommit() {
  if (kFoldAfterCommit == nullptr || db_ == nullptr) return;
  // Only this connection uses the file, so the fold has no reader to wait for; should it fail
  // anyway, the commit stands in the log and the next fold takes it.
  if (Exec(kFoldAfterCommit) != SQLITE_OK) {
    std::fprintf(stderr, "SAVE: cannot fold the log into \"%s\" (%s)\n", path_.c_str(),
                 ErrorText(db_).c_str());
  }
}

void FileSink::GiveUpFreshFile() {
  // Another copy of the game opened the same new file and made it first: it is that copy's.
  const int primary = startCode_ & 0xff;
  const bool taken = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
  std::fprintf(stderr, "SAVE: %s \"%s\" (%s); playing without saving\n",
               taken ? "another copy of the game is using the new save file"
                     : "cannot prepare the new save file",
               path_.c_str(), startError_.c_str());
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  sqlite3_finalize(upsert_);
  sqlite3_finalize(keep_);
  upsert_ = keep_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
  if (taken) return;
  std::error_code ec;
  for (const std::string& file : made_) fs::remove(file, ec);
}

void FileSink::Commit(const std::vector<SaveWriter::Entry>& batch) {
  CommitBatch(batch);
  FoldAfterCommit();
  if (onCommit_) onCommit_();
}

int FileSink::Stamp() {
  stamping_ = commitNumber_ >= INT32_MAX ? 1 : commitNumber_ + 1;
  const std::string sql =
      "PRAGMA application_id=" + std::to_string(SqliteSaveStore::kApplicationId) +
      "; PRAGMA user_version=" + std::to_string(stamping_);
  return Exec(sql.c_str());
}

bool FileSink::StartFile() {
  // The log is switched on here, not at opening: on a file still in the rollback-journal mode
  // (new, or from an older version) that is a write. A new file gets its first page, synced,
  // before the log exists, so a cut never leaves a log beside an empty file (SQLite would throw
  // such a log away). EXTRA syncs the log at every commit, and in the rollback mode of that
  // switch also the folder after the journal's removal.
  sqlite3_int64 pages = 0;
  int rc = QueryInt(db_, "PRAGMA page_count", pages);
  if (rc == SQLITE_OK) rc = QueryInt(db_, "PRAGMA user_version", commitNumber_);
  if (rc == SQLITE_OK) rc = Exec("PRAGMA synchronous=EXTRA");
  if (rc == SQLITE_OK) {
    std::string mode;
    rc = sqlite3_exec(
        db_, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** row, char**) {
          *static_cast<std::string*>(out) = row[0] ? row[0] : "";
          return 0;
        },
        &mode, nullptr);
    if (rc == SQLITE_OK && mode != "wal") {
      startError_ = "cannot switch to the write-ahead log (" + ErrorText(db_) + ")";
      startCode_ = SQLITE_CANTOPEN;
      return false;
    }
  }
  if (rc == SQLITE_OK) rc = Exec(kCheckpointSetup);
  if (rc == SQLITE_OK) rc = Exec("BEGIN IMMEDIATE");
  for (const char* setup : {kCreateTable, kCreateKeptTable}) {
    if (rc == SQLITE_OK) rc = Exec(setup);
  }
  if (rc == SQLITE_OK) rc = WriteRestoredRows();
  if (rc == SQLITE_OK) rc = KeepUnreadableRows();
  // A file that is sound and ours is not written here; a new one, or one this job changes, is.
  const bool writes = pages == 0 || !unreadable_.empty() || !restored_.values.empty() ||
                      !restored_.unreadable.empty() || !restored_.kept.empty();
  if (rc == SQLITE_OK && writes) rc = Stamp();
  if (rc == SQLITE_OK) rc = Exec("COMMIT");
  if (rc == SQLITE_OK && writes) commitNumber_ = stamping_;
  for (const auto& [sql, out] : {std::pair{kUpsert, &upsert_}, std::pair{kKeepReplaced, &keep_}}) {
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  }
  if (rc != SQLITE_OK) {
    startError_ = ErrorText(db_);
    startCode_ = rc;
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    return false;
  }
  unreadable_.clear();
  restored_ = {};
  return true;
}

// Writes the rows salvaged from a damaged file, inside the first transaction.
int FileSink::WriteRestoredRows() {
  const std::string now = UtcStamp();
  int rc = SQLITE_OK;
  for (const SalvagedFile::Row& row : restored_.values) {
    if (rc == SQLITE_OK) {
      rc = RunOnce(db_, "INSERT INTO save_values (key, type, value) VALUES (?1, ?2, ?3)",
                   [&row](sqlite3_stmt* s) {
                     int r = BindKey(s, row.key);
                     if (r == SQLITE_OK) r = sqlite3_bind_value(s, 2, row.type.get());
                     return r == SQLITE_OK ? sqlite3_bind_value(s, 3, row.value.get()) : r;
                   });
    }
  }
  for (const auto& [row, why] : restored_.unreadable) {
    if (rc == SQLITE_OK) {
      rc = RunOnce(db_, kInsertKept, [&, &row = row, &why = why](sqlite3_stmt* s) {
        int r = BindKey(s, row.key);
        if (r == SQLITE_OK) r = sqlite3_bind_value(s, 2, row.type.get());
        if (r == SQLITE_OK) r = sqlite3_bind_value(s, 3, row.value.get());
        if (r == SQLITE_OK) r = sqlite3_bind_text(s, 4, now.c_str(), -1, SQLITE_TRANSIENT);
        return r == SQLITE_OK ? sqlite3_bind_text(s, 5, why.c_str(), -1, SQLITE_TRANSIENT) : r;
      });
    }
  }
  for (const std::vector<SqlValue>& row : restored_.kept) {
    if (rc == SQLITE_OK) {
      rc = RunOnce(db_, kInsertKept, [&row](sqlite3_stmt* s) {
        int r = SQLITE_OK;
        for (size_t i = 0; r == SQLITE_OK && i < row.size(); ++i) {
          r = sqlite3_bind_value(s, static_cast<int>(i) + 1, row[i].get());
        }
        return r;
      });
    }
  }
  return rc;
}

// Moves every row that could not be decoded to kept_values with the time and the reason, so no
// later save replaces it unseen. Runs inside the first transaction.
int FileSink::KeepUnreadableRows() {
  const std::string now = UtcStamp();
  for (const Unreadable& row : unreadable_) {
    int rc = RunOnce(db_, kKeepUnreadable, [&](sqlite3_stmt* s) {
      int r = BindKey(s, row.key);
      if (r == SQLITE_OK) r = sqlite3_bind_text(s, 2, now.c_str(), -1, SQLITE_TRANSIENT);
      return r == SQLITE_OK ? sqlite3_bind_text(s, 3, row.reason.c_str(), -1, SQLITE_TRANSIENT) : r;
    });
    if (rc == SQLITE_OK) {
      rc = RunOnce(db_, kDeleteKey, [&](sqlite3_stmt* s) { return BindKey(s, row.key); });
    }
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int FileSink::Apply(const SaveWriter::Entry& entry, const char* tag, bool& kept) {
  int rc;
  {
    StatementUse use(keep_);
    const std::string now = UtcStamp();
    rc = BindKey(keep_, entry.key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(keep_, 2, tag, -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(keep_, 3, now.c_str(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(keep_);
    if (rc != SQLITE_DONE) return rc;
    kept = sqlite3_changes(db_) > 0;
  }
  StatementUse use(upsert_);
  rc = BindKey(upsert_, entry.key);
  if (rc == SQLITE_OK) rc = BindValue(upsert_, entry.value);
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void FileSink::CommitBatch(const std::vector<SaveWriter::Entry>& batch) {
  // One transaction for the batch: a value of another type that a save replaces is first copied
  // aside, so a load that expected another type never costs what was stored. The commit syncs
  // the log once for all of it.
  std::vector<size_t> keptAt;
  int rc = upsert_ ? Exec("BEGIN IMMEDIATE") : SQLITE_MISUSE;
  for (size_t i = 0; rc == SQLITE_OK && i < batch.size(); ++i) {
    bool kept = false;
    rc = Apply(batch[i], kTags[batch[i].value.index()], kept);
    if (kept) keptAt.push_back(i);
  }
  if (rc == SQLITE_OK) rc = Stamp();
  if (rc == SQLITE_OK) rc = Exec("COMMIT");
  if (rc == SQLITE_OK) commitNumber_ = stamping_;
  if (rc != SQLITE_OK) {
    const std::string why =
        upsert_ ? ErrorText(db_) : "the save file could not be prepared: " + startError_;
    if (db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    std::vector<std::string> reported;
    for (const SaveWriter::Entry& entry : batch) {
      if (std::find(reported.begin(), reported.end(), entry.key) != reported.end()) continue;
      reported.push_back(entry.key);
      ReportKey(entry.key, "could not be saved (" + why + ")");
    }
    return;
  }
  for (size_t i : keptAt) {
    ReportKey(batch[i].key,
              std::string("held another type; kept the old value in the table kept_values "
                          "before saving a ") +
                  kTags[batch[i].value.index()]);
  }
}

}  // namespace

std::unique_ptr<SqliteSaveStore> SqliteSaveStore::Open(const std::string& path, std::string& error,
                                                       const std::string& vfs,
                                                       SaveWriter::Mode mode,
                                                       std::function<void()> onCommit) {
  error.clear();
  // SQLite would take an empty name for a temporary database and lose every save.
  if (path.empty()) {
    error = "SAVE: no save file path given";
    return nullptr;
  }
  if (const std::string problem = PathProblem(path); !problem.empty()) {
    error = "SAVE: cannot open \"" + path + "\": " + problem;
    return nullptr;
  }
  const fs::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      error =
          "SAVE: cannot create the folder \"" + file.parent_path().string() + "\": " + ec.message();
      return nullptr;
    }
  }
  // A folder where no file can be made (read-only, or not ours) would let SQLite open an existing
  // save read-only and then fail every save, or no journal could be written beside it.
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  if (access(folder.c_str(), W_OK) != 0) {
    error = "SAVE: cannot open \"" + path + "\": cannot write in the folder \"" + folder + "\" (" +
            std::strerror(errno) + ")";
    return nullptr;
  }
  // Through a link, the file it leads to is the save: that is what is locked, checked, set aside
  // and made again, and SQLite keeps its journal and log beside it.
  const std::string real = FollowLinks(path);
  // One copy of the game per save, decided before anything is read, moved or made; two links to
  // one file share its lock.
  SaveLock lock = SaveLock::Take(real);
  if (!lock.IsTaken()) {
    error = lock.status() == SaveLock::Status::HeldByAnother
                ? "SAVE: \"" + path + "\" is in use by another copy of the game (" +
                      lock.problem() + ")"
                : "SAVE: cannot open \"" + path + "\": " + lock.problem();
    return nullptr;
  }
  if (!KeepForeignSidecars(path, real, error)) return nullptr;
  // What this opening creates (the file when missing, a journal or log not there yet), it
  // removes again if the store cannot start.
  std::error_code ec;
  const bool existed = fs::exists(real, ec);
  const bool fresh = !existed || fs::file_size(real, ec) == 0;  // nothing stored in it yet
  std::vector<std::string> made;
  if (!existed) made.push_back(real);
  for (const char* sidecar : {"-journal", "-wal"}) {
    if (!fs::exists(real + sidecar, ec)) made.push_back(real + sidecar);
  }

  Attempt attempt;
  TryOpen(real, vfs, attempt);
  Restored restored;
  if (attempt.status == OpenStatus::Damaged) {
    if (!SetAsideDamaged(path, real, vfs, attempt.reason, restored, error)) return nullptr;
    TryOpen(real, vfs, attempt);
    TakeRestored(restored, attempt.values);
  }
  std::unique_ptr<SaveWriter> writer;
  std::vector<Unreadable> unreadable;
  if (attempt.status == OpenStatus::Ok) {
    // The writer owns the connection from here on; its first job prepares the file. A file
    // with saves in it is only taken once that has worked, so one that cannot take saves is
    // refused here. A new file is made with its first save (making it syncs several times, and
    // a game that saves nothing needs no file); a failure then, with nothing stored to lose, is
    // the writer's to report.
    unreadable = attempt.unreadable;
    for (const auto& [row, why] : restored.unreadable) unreadable.push_back({row.key, why});
    auto sink = std::make_unique<FileSink>(path, attempt.db, std::move(attempt.unreadable),
                                           std::move(onCommit), fresh, made);
    sink->Restore(std::move(restored));
    attempt.db = nullptr;
    const FileSink& file = *sink;
    writer = std::make_unique<SaveWriter>(
        std::move(sink), mode, fresh ? SaveWriter::Start::AtFirstSave : SaveWriter::Start::AtOnce);
    if (!fresh && !writer->WaitForStart()) {
      attempt.Fail(file.StartCode(), file.StartError());
      writer.reset();
    }
  }
  if (attempt.status == OpenStatus::InUse) {
    error = "SAVE: \"" + path + "\" is in use by another copy of the game (" + attempt.reason + ")";
    return nullptr;
  }
  if (attempt.status != OpenStatus::Ok) {
    error = "SAVE: cannot open \"" + path + "\": " +
            (attempt.status == OpenStatus::Foreign
                 ? "it is another program's database (" + attempt.reason + ")"
                 : attempt.reason);
    for (const std::string& file : made) {
      // The save file itself only as SQLite makes it, empty.
      if (file != real || fs::file_size(real, ec) == 0) fs::remove(file, ec);
    }
    return nullptr;
  }
  for (const Unreadable& row : unreadable) {
    std::fprintf(stderr, "SAVE: key \"%s\": %s; moved it to the table kept_values of \"%s\"\n",
                 row.key.c_str(), row.reason.c_str(), path.c_str());
  }
  return std::unique_ptr<SqliteSaveStore>(
      new SqliteSaveStore(path, std::move(lock), std::move(attempt.values), std::move(writer)));
}

std::string SqliteSaveStore::SetAsideName(const std::string& path, DateTime when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  std::error_code ec;
  for (int n = 2; fs::exists(name, ec) || fs::is_symlink(name, ec); ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

SqliteSaveStore::SqliteSaveStore(std::string path, SaveLock lock,
                                 std::map<std::string, Value> values,
                                 std::unique_ptr<SaveWriter> writer)
    : path_(std::move(path)),
      lock_(std::move(lock)),
      values_(std::move(values)),
      writer_(std::move(writer)) {}

SqliteSaveStore::~SqliteSaveStore() = default;

std::optional<SaveStore::Value> SqliteSaveStore::Read(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SqliteSaveStore::Write(std::vector<Entry> entries) {
  for (const Entry& entry : entries) values_.insert_or_assign(entry.key, entry.value);
  writer_->Push(std::move(entries));
}

}  // namespace engine
