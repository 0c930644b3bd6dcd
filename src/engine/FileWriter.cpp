#include "engine/FileWriter.h"

#include <cstdio>
#include <utility>

namespace engine {

FileWriter::FileWriter(std::string path, std::string label, Mode mode, FileOps& ops)
    : path_(std::move(path)), label_(std::move(label)), mode_(mode), ops_(ops) {
  if (mode_ == Mode::Thread) thread_ = std::thread([this] { Run(); });
}

FileWriter::~FileWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void FileWriter::Write(std::string content) {
  if (mode_ == Mode::InCall) {
    WriteNow(content);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::move(content);
    ++handed_;
  }
  wake_.notify_one();
}

void FileWriter::Flush() {
  if (mode_ == Mode::InCall) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handed_;
  done_.wait(lock, [&] { return settled_ >= target; });
}

void FileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return waiting_ || stopping_; });
    if (!waiting_) return;  // stopping, with nothing left to write
    const std::string content = std::move(*waiting_);
    waiting_.reset();
    // Every content handed over up to here is settled by writing this, the latest of them.
    const std::uint64_t covers = handed_;
    lock.unlock();
    WriteNow(content);
    lock.lock();
    settled_ = covers;
    done_.notify_all();
  }
}

void FileWriter::WriteNow(const std::string& content) {
  std::string error;
  if (!ReplaceFileDurably(path_, content, error, ops_)) {
    std::fprintf(stderr, "%s: cannot keep \"%s\": %s\n", label_.c_str(), path_.c_str(),
                 error.c_str());
  }
}

}  // namespace engine
