// The power-loss file system: forwarding to the default VFS, the record of unsynced changes,
// and the cut that replays a random part of them onto each file's last synced content.
#include "CrashVfs.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

// Our file handle, with the real VFS's handle placed right after it in the same allocation.
struct CrashVfs::File {
  // Has to stay first: SQLite hands back a sqlite3_file pointer, and the forwarding code casts it
  // to File.
  sqlite3_file base;
  CrashVfs* owner;
  const char* path;  // null for temporary files, which are not tracked; SQLite keeps it alive
  // Stepping over one whole File lands on the real handle, which only works because szOsFile asks
  // SQLite for room for both.
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

// A missing file gives nullopt while an empty one gives an empty string; Track relies on the
// difference to set `exists`.
std::optional<std::string> ReadDisk(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads through the handle that is already open: on POSIX, opening the file again and closing that
// second descriptor would drop the process's locks on it. An empty file and a failed read both
// give an empty string.
std::string ReadOpen(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  if (real->pMethods->xRead(real, bytes.data(), static_cast<int>(size), 0) != SQLITE_OK) {
    return {};
  }
  return bytes;
}

sqlite3_vfs* RealOf(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

sqlite3_file* RealOf(sqlite3_file* file) {
  return reinterpret_cast<CrashVfs::File*>(file)->Real();
}

}  // namespace

CrashVfs::CutReport& CrashVfs::CutReport::operator+=(const CutReport& other) {
  keptWrites += other.keptWrites;
  droppedWrites += other.droppedWrites;
  tornWrites += other.tornWrites;
  resurrectedFiles += other.resurrectedFiles;
  vanishedFiles += other.vanishedFiles;
  return *this;
}

// SQLite keeps the pointer to vfs_ after registration, so the object must stay at one address
// while connections use it; a function-local static does.
CrashVfs& CrashVfs::Instance() {
  static CrashVfs vfs;
  return vfs;
}

CrashVfs::CrashVfs() : real_(sqlite3_vfs_find(nullptr)) {
  // Version 2: no memory-mapped I/O, which would change pages behind our back.
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes per open file. With 8-byte pointers File takes 24, so a real
  // handle of 120 bytes makes 144.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  vfs_.zName = kName;
  vfs_.pAppData = real_;
  vfs_.xOpen = &CrashVfs::Open;
  vfs_.xDelete = &CrashVfs::Delete;
  vfs_.xAccess = &CrashVfs::Access;
  vfs_.xFullPathname = &CrashVfs::FullPathname;
  // The forwarding lambdas capture nothing, so they convert to plain C function pointers. Each
  // passes the real VFS as the first argument, since its functions expect their own object and not
  // ours.
  vfs_.xDlOpen = [](sqlite3_vfs* v, const char* name) {
    return RealOf(v)->xDlOpen(RealOf(v), name);
  };
  vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) { RealOf(v)->xDlError(RealOf(v), n, out); };
  vfs_.xDlSym = [](sqlite3_vfs* v, void* lib, const char* sym) {
    return RealOf(v)->xDlSym(RealOf(v), lib, sym);
  };
  vfs_.xDlClose = [](sqlite3_vfs* v, void* lib) { RealOf(v)->xDlClose(RealOf(v), lib); };
  vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
    return RealOf(v)->xRandomness(RealOf(v), n, out);
  };
  vfs_.xSleep = [](sqlite3_vfs* v, int us) { return RealOf(v)->xSleep(RealOf(v), us); };
  vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
    return RealOf(v)->xCurrentTime(RealOf(v), out);
  };
  vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
    return RealOf(v)->xGetLastError(RealOf(v), n, out);
  };
  vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
    return RealOf(v)->xCurrentTimeInt64(RealOf(v), out);
  };

  // Version 2 of the methods ends with the xShm group, which WAL mode needs; memory mapping would
  // come with xFetch in version 3.
  methods_.iVersion = 2;
  methods_.xClose = &CrashVfs::Close;
  methods_.xRead = &CrashVfs::Read;
  methods_.xWrite = &CrashVfs::Write;
  methods_.xTruncate = &CrashVfs::Truncate;
  methods_.xSync = &CrashVfs::Sync;
  methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* out) {
    return RealOf(f)->pMethods->xFileSize(RealOf(f), out);
  };
  methods_.xLock = [](sqlite3_file* f, int lock) {
    return RealOf(f)->pMethods->xLock(RealOf(f), lock);
  };
  methods_.xUnlock = [](sqlite3_file* f, int lock) {
    return RealOf(f)->pMethods->xUnlock(RealOf(f), lock);
  };
  methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
  };
  methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg);
  };
  methods_.xSectorSize = [](sqlite3_file* f) {
    return RealOf(f)->pMethods->xSectorSize(RealOf(f));
  };
  methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
    return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
  };
  // Shared memory is forwarded without asking PowerOff, so it is neither numbered as a change nor
  // replayed by Cut.
  methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return RealOf(f)->pMethods->xShmMap(RealOf(f), region, size, extend, out);
  };
  methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
    return RealOf(f)->pMethods->xShmLock(RealOf(f), offset, n, flags);
  };
  methods_.xShmBarrier = [](sqlite3_file* f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); };
  methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
    return RealOf(f)->pMethods->xShmUnmap(RealOf(f), deleteFlag);
  };

  sqlite3_vfs_register(&vfs_, 0);
}

// With files_ empty, the next Track of a path takes what is on disk as its durable content. Call
// it between trials, not while connections are writing.
void CrashVfs::Arm(int64_t at) {
  files_.clear();
  armAt_ = at;
  changes_ = 0;
  syncs_ = 0;
  armerSyncs_ = 0;
  armer_ = std::this_thread::get_id();
  dead_ = false;
}

// Compares before counting: after Arm(2), changes 0 and 1 pass and the third call turns the power
// off. Callers ask once per change and before touching the real file, or the numbering would
// shift. Counting goes on after the cut.
bool CrashVfs::PowerOff() {
  if (!dead_ && changes_ == armAt_) dead_ = true;
  ++changes_;
  return dead_;
}

// The reference stays valid while other paths are added, because std::map does not move its nodes.
CrashVfs::Tracked& CrashVfs::Track(const std::string& path) {
  auto found = files_.find(path);
  if (found != files_.end()) return found->second;
  // A file met for the first time in a trial was on disk for good before it.
  Tracked fresh;
  fresh.durable = ReadDisk(path);
  fresh.exists = fresh.durable.has_value();
  return files_.emplace(path, std::move(fresh)).first->second;
}

int CrashVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
  CrashVfs& self = Instance();
  File* f = reinterpret_cast<File*>(file);
  f->base.pMethods = nullptr;
  f->owner = &self;
  f->path = (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) ? name : nullptr;
  // Must come before the real xOpen, which may create the file: tracked afterwards, a new file
  // would look as if it had been on disk for good.
  if (f->path) self.Track(f->path);
  sqlite3_file* real = f->Real();
  real->pMethods = nullptr;
  const int rc = RealOf(vfs)->xOpen(RealOf(vfs), name, real, flags, out);
  // SQLite calls xClose whenever pMethods is set, even after a failed open.
  if (real->pMethods) f->base.pMethods = &self.methods_;
  if (rc == SQLITE_OK && f->path) {
    // `exists` is false here for a file just created as well as for one unlinked earlier in the
    // trial. unlinkPending is left alone, because Cut needs it to know that the old file may come
    // back.
    Tracked& t = self.Track(f->path);
    if (!t.exists) {
      // Created again after an unlink: what it held before is not its base.
      t.exists = true;
      t.pending.clear();
      t.pendingOnEmpty = true;
    }
  }
  return rc;
}

int CrashVfs::Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  CrashVfs& self = Instance();
  // Asked before the real unlink, so a delete that fails for lack of power leaves the file in
  // place.
  if (self.PowerOff()) return SQLITE_IOERR_DELETE;
  Tracked& t = self.Track(name);
  const int rc = RealOf(vfs)->xDelete(RealOf(vfs), name, syncDir);
  if (rc != SQLITE_OK) return rc;
  // The pending changes are kept for now: if the unlink is undone by a cut, Cut replays them onto
  // the returning file.
  t.exists = false;
  if (syncDir) {
    // The folder is synced: this unlink and every earlier one in it are for good.
    for (auto& [path, other] : self.files_) {
      if (other.exists) continue;
      other.durable.reset();
      other.pending.clear();
      other.pendingOnEmpty = false;
      other.unlinkPending = false;
    }
  } else {
    t.unlinkPending = true;
  }
  return rc;
}

int CrashVfs::Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return RealOf(vfs)->xAccess(RealOf(vfs), name, flags, out);
}

int CrashVfs::FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return RealOf(vfs)->xFullPathname(RealOf(vfs), name, size, out);
}

int CrashVfs::Close(sqlite3_file* file) {
  sqlite3_file* real = RealOf(file);
  // Closing is not a change and does not sync: what was pending stays pending after the handle is
  // gone.
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int CrashVfs::Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // Reads still work once the power is off, and they see everything written through so far, synced
  // or not.
  return RealOf(file)->pMethods->xRead(RealOf(file), buffer, amount, offset);
}

int CrashVfs::Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  File* f = reinterpret_cast<File*>(file);
  CrashVfs& self = *f->owner;
  // Taken before PowerOff, which may set dead_. It tells the write that met the cut, which is
  // recorded, from later ones, which leave no trace.
  const bool wasDead = self.dead_;
  // A copy, because SQLite's buffer is only good for the duration of this call while the change
  // has to last until Cut.
  const std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(amount));
  if (self.PowerOff()) {
    // The write the power failed in may still reach the disk, whole or torn.
    if (!wasDead && f->path) self.Track(f->path).pending.push_back({false, offset, bytes});
    return SQLITE_IOERR_WRITE;
  }
  const int rc = f->Real()->pMethods->xWrite(f->Real(), buffer, amount, offset);
  if (rc == SQLITE_OK && f->path) self.Track(f->path).pending.push_back({false, offset, bytes});
  return rc;
}

int CrashVfs::Truncate(sqlite3_file* file, sqlite3_int64 size) {
  File* f = reinterpret_cast<File*>(file);
  // Unlike a write, the truncation that meets the cut is not recorded, so it never takes effect.
  if (f->owner->PowerOff()) return SQLITE_IOERR_TRUNCATE;
  const int rc = f->Real()->pMethods->xTruncate(f->Real(), size);
  if (rc == SQLITE_OK && f->path) f->owner->Track(f->path).pending.push_back({true, size, {}});
  return rc;
}

int CrashVfs::Sync(sqlite3_file* file, int flags) {
  File* f = reinterpret_cast<File*>(file);
  CrashVfs& self = *f->owner;
  // A sync that meets the cut leaves the pending list as it is, so Cut still decides the fate of
  // each of those changes.
  if (self.PowerOff()) return SQLITE_IOERR_FSYNC;
  const int rc = f->Real()->pMethods->xSync(f->Real(), flags);
  // Counted before the result and the path are looked at, so failed syncs and those of temporary
  // files are included, but not those refused for lack of power.
  ++self.syncs_;
  if (std::this_thread::get_id() == self.armer_) ++self.armerSyncs_;
  if (rc != SQLITE_OK || !f->path) return rc;
  Tracked& t = self.Track(f->path);
  // The first sync of a new file syncs its folder too (as SQLite's unix VFS does for a new
  // journal), which makes the unlinks made in it so far permanent.
  if (!t.durable || t.pendingOnEmpty) {
    for (auto& [path, other] : self.files_) {
      // A file that was re-created has `exists` set and is passed over here; the synced file
      // settles its own flags below.
      if (other.exists || !other.unlinkPending) continue;
      other.durable.reset();
      other.pending.clear();
      other.unlinkPending = false;
    }
  }
  // Everything pending is part of this content now, so the list must be emptied with it or Cut
  // would apply those changes twice.
  t.durable = ReadOpen(f->Real());
  t.pending.clear();
  t.pendingOnEmpty = false;
  t.unlinkPending = false;
  return rc;
}

// Works on a copy of `base`, applying the surviving changes in their original order. Each draws
// its own fate, so a later write can survive an earlier one that was lost.
std::string CrashVfs::Replay(const std::string& base, const std::vector<Change>& pending,
                             std::mt19937_64& random, CutReport& report) {
  std::string bytes = base;
  for (const Change& change : pending) {
    const int fate = static_cast<int>(random() % 3);  // 0 lost, 1 whole, 2 torn
    if (fate == 0) {
      ++report.droppedWrites;
      continue;
    }
    if (change.truncate) {
      // A truncation cannot be torn: fates 1 and 2 both apply it whole and count it as kept.
      bytes.resize(static_cast<size_t>(change.offset));
      ++report.keptWrites;
      continue;
    }
    const size_t offset = static_cast<size_t>(change.offset);
    // A torn write: the file grew to hold it, but only its first half reached the platter.
    const size_t landed = fate == 1 ? change.bytes.size() : change.bytes.size() / 2;
    // For example, 6 bytes written at offset 4 of a 4-byte file and torn: the file grows to 10
    // bytes, bytes 4 to 6 arrive and 7 to 9 stay zero. Inside existing content, the second half
    // keeps its old bytes.
    if (bytes.size() < offset + change.bytes.size()) bytes.resize(offset + change.bytes.size());
    bytes.replace(offset, landed, change.bytes, 0, landed);
    ++(fate == 1 ? report.keptWrites : report.tornWrites);
  }
  return bytes;
}

CrashVfs::CutReport CrashVfs::Cut(std::mt19937_64& random) {
  CutReport report;
  // The map is walked in path order, so the same generator state and the same recorded changes
  // give the same outcome.
  for (const auto& [path, t] : files_) {
    std::optional<std::string> after;
    // Drawn for each file, even where no branch below looks at it.
    const bool heads = (random() & 1) != 0;
    if (t.exists && t.unlinkPending) {
      // Re-created after an unsynced unlink: the old file may be the one that stays.
      if (heads) {
        after = t.durable;
        ++report.resurrectedFiles;
      } else {
        after = Replay({}, t.pending, random, report);
      }
    } else if (t.exists && !t.durable) {
      if (heads) {
        // `after` stays unset, which removes the file below.
        ++report.vanishedFiles;
      } else {
        after = Replay({}, t.pending, random, report);
      }
    } else if (t.exists) {
      // A file known to be on disk cannot vanish; only its unsynced changes are in doubt.
      after = Replay(*t.durable, t.pending, random, report);
    } else if (t.unlinkPending && heads) {
      // An unlink that did not last. Changes made to a file re-created and then unlinked again
      // start from nothing, not from the older synced content.
      after = Replay(t.pendingOnEmpty ? std::string() : t.durable.value_or(""), t.pending, random,
                     report);
      ++report.resurrectedFiles;
    }
    std::error_code ec;
    if (after) {
      // Replaces the whole file, since the disk still holds all the writes that went through,
      // including those the replay dropped.
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(after->data(), static_cast<std::streamsize>(after->size()));
    } else {
      fs::remove(path, ec);
    }
  }
  // Forgets the old records and turns the power back on, so the files just written are the base
  // for whatever opens them next.
  Arm(-1);
  return report;
}

}  // namespace engine
