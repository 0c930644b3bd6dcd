// A record of each frame's cost in the window, for the frame-time benchmark: one line per frame,
// "FRAME STACK MICROSECONDS" (the frame's number from 1, the stack after it, and the time from
// the start of its update to the end of its present).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace game {

class FrameTimeLog {
 public:
  // Opens `path` for writing (replacing it); null with the reason in `error` when it cannot.
  static std::unique_ptr<FrameTimeLog> Open(const std::string& path, std::string& error);
  ~FrameTimeLog();
  FrameTimeLog(const FrameTimeLog&) = delete;
  FrameTimeLog& operator=(const FrameTimeLog&) = delete;

  void Add(std::uint64_t frame, int stack, std::int64_t microseconds);
  // Writes out what is buffered; false with the reason in `error` when the file took less.
  bool Close(std::string& error);

 private:
  FrameTimeLog(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

  std::FILE* file_;
  std::string path_;
  int writeError_ = 0;  // errno of the first write that failed
};

}  // namespace game
