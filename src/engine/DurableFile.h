// Replaces a file's whole content so that a crash, a power cut or a failed step at any moment
// leaves either the old content or the new one, never a part: the content goes to a temporary
// file beside it, which is synced, renamed over the file, and the folder is synced so that the
// rename itself is on the disk.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace engine {

// The system calls a replacement makes, one per step. The default is the system's; tests put
// their own in to count syncs or to fail a step. Each returns as its POSIX namesake does, with
// errno set on failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);

  // The system's calls, shared.
  static FileOps& System();
};

// Replaces `path`'s content with `content` (making the folder when missing); false with the
// reason in `error` when a step fails. A failure before the rename leaves the file as it was;
// one after it (the folder's sync) leaves the new content in place, only not yet sure to
// outlive a power cut.
bool ReplaceFileDurably(const std::string& path, std::string_view content, std::string& error,
                        FileOps& ops = FileOps::System());

}  // namespace engine
