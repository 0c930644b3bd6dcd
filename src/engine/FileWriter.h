// Writes one file off the game thread, as the save store's writer does its saves: Write hands
// over the file's next whole content and returns at once, and a SerialWorker replaces the file
// durably (ReplaceFileDurably: temporary file, sync, rename, folder sync). A content that a newer
// one overtakes before its turn is never written, since only the latest counts. Without threads
// (the browser build) Write replaces the file inside the call.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "engine/DurableFile.h"
#include "engine/SerialWorker.h"

namespace engine {

class FileWriter {
 public:
  using Mode = SerialWorker::Mode;
  static constexpr Mode kDefaultMode = SerialWorker::kDefaultMode;

  // Failures are reported on standard error, each line starting with `label` ("SERVICES").
  FileWriter(std::string path, std::string label, Mode mode = kDefaultMode,
             FileOps& ops = FileOps::System());
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Write(std::string content);
  // Returns once the content last handed over is written, or has failed.
  void Flush() { worker_.Wait(); }

 private:
  // Writes the content waiting, the latest handed over.
  void WriteWaiting();

  std::string path_;
  std::string label_;
  FileOps& ops_;
  std::mutex mutex_;
  std::optional<std::string> waiting_;  // under mutex_; a job to write it is queued while set
  SerialWorker worker_;                 // last: destroyed first, writing what still waits
};

}  // namespace engine
