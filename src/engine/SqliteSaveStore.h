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
// A row whose payload does not fit its tag (or whose tag is unknown) is moved, on opening, to
// `kept_values(key, type, value, kept_at, reason)` with the UTC time and the reason, and reported;
// it then reads as absent. A save that replaces a value of another type copies the old row there
// first. Nothing in kept_values is ever changed or deleted, so a later version can recover it.
//
// Locking: the store holds the file's exclusive lock (locking_mode=EXCLUSIVE) from opening until
// it is destroyed, so a second copy of the game on the same file is refused at opening instead of
// silently overwriting the first one's saves. The lock is the operating system's and dies with
// the process.
//
// Durability: a rollback journal (journal_mode=DELETE) with synchronous=EXTRA. When a save returns,
// its transaction is committed and synced into the database file itself, so neither a killed
// process nor a power loss after the call loses it, and the file at rest is always complete on
// its own. While the store holds its lock the journal stays beside the file, its header zeroed
// and synced at each commit; closing removes it, and a zeroed one left by a killed process is
// not replayed.
class SqliteSaveStore final : public SaveStore {
 public:
  // Opens the save file at `path`, creating the file and its folder when missing. A file that is
  // not a database, fails the integrity check or holds a table of our name in another shape is
  // moved to SetAsideName(path, now) and a fresh store is started. Returns null and sets `error`
  // (one line starting "SAVE: " that names the path and the reason), touching nothing stored,
  // when the file cannot be used: in use by another copy, a folder, pipe, device or dangling
  // link in its place, a read-only folder, a full disk.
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
  sqlite3_stmt* keep_ = nullptr;  // copies a row aside before a save of another type
};

}  // namespace engine
