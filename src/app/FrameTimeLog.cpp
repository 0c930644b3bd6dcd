#include "app/FrameTimeLog.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace game {

std::unique_ptr<FrameTimeLog> FrameTimeLog::Open(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = "--frame-times: cannot write \"" + path + "\": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<FrameTimeLog>(new FrameTimeLog(file, path));
}

FrameTimeLog::~FrameTimeLog() {
  if (file_) std::fclose(file_);
}

void FrameTimeLog::Add(std::uint64_t frame, int stack, std::int64_t microseconds) {
  // stdio buffers the lines: a write reaches the disk every few hundred frames, outside the
  // frame being timed.
  if (std::fprintf(file_, "%" PRIu64 " %d %" PRId64 "\n", frame, stack, microseconds) < 0) {
    if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
  }
}

bool FrameTimeLog::Close(std::string& error) {
  if (std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (writeError_ == 0) return true;
  error = "--frame-times: cannot write \"" + path_ + "\": " + std::strerror(writeError_);
  return false;
}

}  // namespace game
