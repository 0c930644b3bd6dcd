// A test file system for SQLite that simulates power loss: it wraps the default VFS, writes
// through, and remembers each file's content as of its last sync. A cut stops all further I/O
// and then drops, keeps or tears each write made since the last sync, and may undo unlinks
// whose folder was never synced, as a disk losing its cache would.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class CrashVfs {
 public:
  static constexpr const char* kName = "blockhop-crash";

  // What a cut did to the files, summed over the cuts of a test.
  struct CutReport {
    int keptWrites = 0;
    int droppedWrites = 0;
    int tornWrites = 0;
    int resurrectedFiles = 0;  // unlinked without a folder sync, back after the cut
    int vanishedFiles = 0;     // created but never synced, gone after the cut
    CutReport& operator+=(const CutReport& other);
  };

  // One open file of ours (defined with the forwarding code).
  struct File;

  // Registers the file system under kName on first use (not as the default one).
  static CrashVfs& Instance();

  // Starts a trial: forgets every file and cuts the power at the change numbered `at`
  // (writes, truncations, syncs and deletes, counted from 0); a negative `at` never cuts.
  void Arm(int64_t at);
  // True once the power is cut: every later change fails with an I/O error and has no effect.
  bool Dead() const { return dead_; }
  int64_t Changes() const { return changes_; }
  // Syncs since Arm, all threads together, and those made on the thread that called Arm.
  int64_t Syncs() const { return syncs_; }
  int64_t SyncsOnArmingThread() const { return armerSyncs_; }

  // Ends the trial as the disk would come back after the cut: call it once every connection on
  // this file system is closed. Choices are drawn from `random`.
  CutReport Cut(std::mt19937_64& random);

 private:
  struct Change {
    bool truncate = false;
    int64_t offset = 0;  // the new size for a truncation
    std::string bytes;
  };
  struct Tracked {
    std::optional<std::string> durable;  // content at the last sync; none: not on disk for good
    std::vector<Change> pending;         // since the last sync, in order
    bool exists = true;                  // present right now
    bool pendingOnEmpty = false;         // re-created after an unlink: pending applies to nothing
    bool unlinkPending = false;          // unlinked, but the folder was not synced since
  };
  CrashVfs();
  // Counts one change; true when it must fail because the power is (now) off.
  bool PowerOff();
  Tracked& Track(const std::string& path);
  static std::string Replay(const std::string& base, const std::vector<Change>& pending,
                            std::mt19937_64& random, CutReport& report);

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out);
  static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir);
  static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out);
  static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out);

  static int Close(sqlite3_file* file);
  static int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
  static int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
  static int Truncate(sqlite3_file* file, sqlite3_int64 size);
  static int Sync(sqlite3_file* file, int flags);

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  std::map<std::string, Tracked> files_;
  int64_t armAt_ = -1;
  int64_t changes_ = 0;
  int64_t syncs_ = 0;
  int64_t armerSyncs_ = 0;
  std::thread::id armer_;
  bool dead_ = false;
};

}  // namespace engine
