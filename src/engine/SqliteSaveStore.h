// The durable save store: one SQLite file in the player's data folder, read whole into memory at
// opening and written through by a SaveWriter, so a save costs the game thread no disk work. A
// damaged file is never thrown away: it is kept under a new name and a fresh store is started
// with every row that could still be read, with one "SAVE: " line on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/SaveLock.h"
#include "engine/SaveStore.h"
#include "engine/SaveWriter.h"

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
// Locking: the store holds the save's SaveLock (a lock on "<path>.lock") and the file's own
// exclusive lock (locking_mode=EXCLUSIVE) from opening until it is destroyed, so a second copy of
// the game on the same file is refused at opening instead of silently overwriting the first one's
// saves, also on a file that does not exist yet (it is made at the first save). Both locks are
// the operating system's and die with the process.
//
// Reads and writes: every value is read into memory at opening; loads are answered from there
// and see each save at once. Each save goes to the writer, which commits it (together with any
// that queued up meanwhile) in one transaction. Only the writer touches the file after opening:
// on its own thread, or inside the save call in SaveWriter::Mode::InCall. Opening itself only
// reads; what it must write (the tables of a new file, unreadable rows moved aside, the switch
// to the write-ahead log) is the writer's first job, which opening waits for (on a file that
// exists and needs nothing, it writes nothing). Destroying the store waits for the writer.
//
// Durability: a write-ahead log (journal_mode=WAL) with synchronous=EXTRA: one sync of the log
// per commit, so a save is durable once its commit ends, normally within a millisecond of the
// call, and Flush() waits for that. The writer folds the log into the file every thousand pages
// and at closing, which removes it: the file at rest is complete on its own. A log left by a
// killed process is replayed at the next opening.
class SqliteSaveStore final : public SaveStore {
 public:
  // The mark of a save file, in the SQLite header's application id ("Bhop"). Every commit sets
  // it and numbers itself in the header's user version, so each commit in the log carries the
  // first page, by which a log is matched to its file. A file marked otherwise, or unmarked
  // with a table that is not ours, is another program's: Open refuses it and leaves it alone.
  // Files from before the mark (unmarked, with only our tables or none) are taken and marked
  // at their first write.
  static constexpr int32_t kApplicationId = 0x42686f70;

  // Opens the save file at `path`, creating the file and its folder when missing; through a link,
  // the file it leads to. A file that is not a database, fails the integrity check, or holds
  // our tables in another shape (other columns or declared types, STRICT, WITHOUT ROWID) or
  // with anything beside them (a trigger, view or index) is moved to SetAsideName(path, now),
  // and a fresh store is started with every row still readable from it; the line that says so
  // names the keys whose rows were lost. A journal or log beside the file that is not its own
  // (another database's, or an older log of the file: see SaveSidecars.h) is moved to
  // SetAsideName(path + "-journal" or "-wal", now) and not applied. Returns null and sets `error`
  // (one line starting "SAVE: " that names the path and the reason), touching nothing stored,
  // when the file cannot be used: in use by another copy, another program's database, a folder,
  // pipe, device or dangling link in its place, a read-only folder, a full disk.
  // `vfs` names a registered SQLite file system to open through (tests use one that simulates
  // power loss); empty means the default one.
  // `mode` chooses where the writes run. `onCommit`, when given, is called after the writer's
  // first job and after every commit, on the writer (the browser build mirrors the file to
  // its durable storage then).
  static std::unique_ptr<SqliteSaveStore> Open(const std::string& path, std::string& error,
                                               const std::string& vfs = {},
                                               SaveWriter::Mode mode = SaveWriter::kDefaultMode,
                                               std::function<void()> onCommit = {});

  // The first unused name of the form "<path>.damaged-YYYYMMDD-HHMMSS" (local time of `when`),
  // followed by "-2", "-3", ... when that name is taken.
  static std::string SetAsideName(const std::string& path, DateTime when);

  ~SqliteSaveStore() override;
  SqliteSaveStore(const SqliteSaveStore&) = delete;
  SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

  void Flush() override { writer_->Flush(); }
  const std::string& Path() const { return path_; }

 protected:
  std::optional<Value> Read(const std::string& key) override;
  std::map<std::string, Value> Stored() override { return values_; }
  // Reads see the value at once. A save that fails on the writer is reported on standard error
  // and the store stays usable; the value stays in memory for this session.
  void Write(std::vector<Entry> entries) override;

 private:
  SqliteSaveStore(std::string path, SaveLock lock, std::map<std::string, Value> values,
                  std::unique_ptr<SaveWriter> writer);

  std::string path_;
  SaveLock lock_;  // declared before the writer, so it is released after the file is closed
  std::map<std::string, Value> values_;  // what the file holds once the writer is done
  std::unique_ptr<SaveWriter> writer_;   // owns the connection
};

}  // namespace engine
