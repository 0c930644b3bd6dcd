#include "engine/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

// Writes all of `content`, a short write continuing where it stopped.
bool WriteAll(FileOps& ops, int fd, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = ops.Write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// Syncs the folder that holds `path`, so that a rename into it survives a power cut.
bool SyncFolder(FileOps& ops, const std::string& path, std::string& error) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ops.Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    error = Reason("cannot open the folder", folder);
    return false;
  }
  const bool synced = ops.Sync(fd) == 0;
  if (!synced) error = Reason("cannot sync the folder", folder);
  ops.Close(fd);
  return synced;
}

}  // namespace

int FileOps::Open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags, mode);
}

ssize_t FileOps::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}

int FileOps::Sync(int fd) {
  return ::fsync(fd);
}

int FileOps::Close(int fd) {
  return ::close(fd);
}

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileOps::Unlink(const std::string& path) {
  return ::unlink(path.c_str());
}

FileOps& FileOps::System() {
  static FileOps system;
  return system;
}

bool ReplaceFileDurably(const std::string& path, std::string_view content, std::string& error,
                        FileOps& ops) {
  const std::filesystem::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      error = "cannot make the folder \"" + file.parent_path().string() + "\": " + ec.message();
      return false;
    }
  }
  // Unique per process, so two copies of the game writing at once never share a half file.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = ops.Open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Reason("cannot create", temp);
    return false;
  }
  bool ok = WriteAll(ops, fd, content);
  if (!ok) error = Reason("cannot write", temp);
  if (ok && ops.Sync(fd) != 0) {
    error = Reason("cannot sync", temp);
    ok = false;
  }
  if (ops.Close(fd) != 0 && ok) {
    error = Reason("cannot close", temp);
    ok = false;
  }
  if (ok && ops.Rename(temp, path) != 0) {
    error = Reason("cannot replace", path);
    ok = false;
  }
  if (!ok) {
    ops.Unlink(temp);
    return false;
  }
  // The new content is in place; an unsynced folder only risks it at a power cut, not a crash.
  return SyncFolder(ops, path, error);
}

}  // namespace engine
