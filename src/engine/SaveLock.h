// The one-writer lock of a save file: an advisory lock on a side file, "<save>.lock", that a store
// holds from its opening to its end. A new save file is only made at the first save, so the file
// itself cannot carry the lock before then; the side file can, at the cost of one open and one
// lock call, with no sync. A second copy of the game on the same save is refused at opening,
// before either has written anything.
#pragma once

#include <string>

namespace engine {

class SaveLock {
 public:
  enum class Status { Taken, HeldByAnother, Failed };

  // Tries once to take the lock of the save file at `savePath`, without waiting; makes the side
  // file when missing. A lock is released when its holder ends (a killed process included).
  static SaveLock Take(const std::string& savePath);

  // The side file's name for `savePath`. It is never deleted: a copy could be about to lock the
  // file that another deletes, and then two copies would each hold a lock on a different file.
  static std::string LockPath(const std::string& savePath);

  SaveLock(SaveLock&& other) noexcept;
  SaveLock& operator=(SaveLock&& other) noexcept;
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();

  Status status() const { return status_; }
  bool IsTaken() const { return status_ == Status::Taken; }
  // Why the lock was not taken, naming the side file; empty when taken.
  const std::string& problem() const { return problem_; }

 private:
  SaveLock(int fd, Status status, std::string problem);
  void Release();

  int fd_ = -1;
  Status status_ = Status::Failed;
  std::string problem_;
};

}  // namespace engine
