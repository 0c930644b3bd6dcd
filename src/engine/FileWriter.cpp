#include "engine/FileWriter.h"

#include <cstdio>
#include <utility>

namespace engine {

FileWriter::FileWriter(std::string path, std::string label, Mode mode, FileOps& ops)
    : path_(std::move(path)), label_(std::move(label)), ops_(ops), worker_(mode) {}

void FileWriter::Write(std::string content) {
  {
    std::lock_guard lock(mutex_);
    const bool queued = waiting_.has_value();
    waiting_ = std::move(content);
    if (queued) return;  // the job already queued writes this content instead
  }
  worker_.Post([this] { WriteWaiting(); });
}

void FileWriter::WriteWaiting() {
  std::string content;
  {
    std::lock_guard lock(mutex_);
    content = std::move(*waiting_);
    waiting_.reset();
  }
  std::string error;
  if (!ReplaceFileDurably(path_, content, error, ops_)) {
    std::fprintf(stderr, "%s: cannot keep \"%s\": %s\n", label_.c_str(), path_.c_str(),
                 error.c_str());
  }
}

}  // namespace engine
