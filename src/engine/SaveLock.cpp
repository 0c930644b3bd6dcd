// flock on "<save>.lock": the lock belongs to the open file description, so two stores in one
// process exclude each other just as two processes do, and the kernel drops it when the process
// ends. The browser build has one page per save and no such locks: there the lock is always taken
// and no side file is made.
#include "engine/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

std::string SaveLock::LockPath(const std::string& savePath) {
  return savePath + ".lock";
}

SaveLock SaveLock::Take(const std::string& savePath) {
#if defined(__EMSCRIPTEN__)
  (void)savePath;
  return SaveLock(-1, Status::Taken, {});
#else
  const std::string lockPath = LockPath(savePath);
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return SaveLock(
        -1, Status::Failed,
        "cannot open the lock file \"" + lockPath + "\" (" + std::strerror(errno) + ")");
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return SaveLock(fd, Status::Taken, {});
  const int why = errno;
  close(fd);
  if (why == EWOULDBLOCK) {
    return SaveLock(-1, Status::HeldByAnother,
                    "another copy holds the lock file \"" + lockPath + "\"");
  }
  return SaveLock(-1, Status::Failed,
                  "cannot lock the file \"" + lockPath + "\" (" + std::strerror(why) + ")");
#endif
}

SaveLock::SaveLock(int fd, Status status, std::string problem)
    : fd_(fd), status_(status), problem_(std::move(problem)) {}

SaveLock::SaveLock(SaveLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      status_(std::exchange(other.status_, Status::Failed)),
      problem_(std::move(other.problem_)) {}

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    status_ = std::exchange(other.status_, Status::Failed);
    problem_ = std::move(other.problem_);
  }
  return *this;
}

SaveLock::~SaveLock() {
  Release();
}

// Closing the descriptor releases the lock; the file stays (see LockPath).
void SaveLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace engine
