// The durable save store: one SQLite file in the player's data folder, every save its own
// committed transaction. A damaged file is never thrown away: it is kept under a new name and a
// fresh store is started, with one "SAVE: " line on standard error.
#pragma once

#include <memory>
#include <string>

#include "engine/SaveStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Storage: one table `save_values(key TEXT PRIMARY KEY, type TEXT, value)`. The type tag and the
// stored value for each of the four types:
//   "int"      INTEGER, a 32-bit signed value
//   "bool"     INTEGER, 0 or 1
//   "datetime" INTEGER, nanoseconds since 1970-01-01 00:00:00 UTC (system_clock's own tick, so a
//              round trip compares equal)
//   "map"      TEXT, a JSON object of decimal int keys to booleans, e.g. {"-3":true,"7":false}
// A row whose payload does not fit its tag (or whose tag is unknown) is reported and reads as
// absent; it is never changed or deleted, so a later version can still recover it.
//
// Durability: journal_mode=DELETE with synchronous=EXTRA. When a save returns, its transaction is
// committed and synced into the database file itself and the journal's unlink is synced too, so
// neither a killed process nor a power loss after the call loses it, and the file at rest is
// always complete on its own.
class SqliteSaveStore final : public SaveStore {
 public:
  // Opens the save file at `path`, creating the file and its folder when missing. A file that is
  // not a database, fails the integrity check or holds a foreign table of our name is moved to
  // SetAsideName(path, now) and a fresh store is started. Returns null and sets `error` (a line
  // starting "SAVE: ") when the file cannot be opened at all, e.g. a folder in its place.
  // `vfs` names a registered SQLite file system to open through (tests use one that simulates
  // power loss); empty means the default one.
  static std::unique_ptr<SqliteSaveStore> Open(const std::string& path, std::string& error,
                                               const std::string& vfs = {});

  // The first unused name of the form "<path>.damaged-YYYYMMDD-HHMMSS" (local time of `when`),
  // followed by "-2", "-3", ... when that name is taken.
  static std::string SetAsideName(const std::string& path, DateTime when);

  ~SqliteSaveStore() override;
  SqliteSaveStore(const SqliteSaveStore&) = delete;
  SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

  std::map<std::string, Value> All() override;
  const std::string& Path() const { return path_; }

 protected:
  std::optional<Value> Read(const std::string& key) override;
  // Reports a failed save on standard error; the store stays usable.
  void Write(const std::string& key, const Value& value) override;

 private:
  SqliteSaveStore(std::string path, sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert,
                  sqlite3_stmt* selectAll);

  std::string path_;
  // The connection and its three prepared statements, owned and finalized by this store.
  sqlite3* db_;
  sqlite3_stmt* select_;
  sqlite3_stmt* upsert_;
  sqlite3_stmt* selectAll_;
};

}  // namespace engine
