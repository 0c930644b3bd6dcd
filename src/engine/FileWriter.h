// Writes one file off the game thread, as the save store's writer does its saves: Write hands
// over the file's next whole content and returns at once, and the writer's own thread replaces
// the file durably (ReplaceFileDurably: temporary file, sync, rename, folder sync). A content
// that a newer one overtakes before its turn is never written, since only the latest counts.
// Without threads (the browser build) Write replaces the file inside the call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/DurableFile.h"
#include "engine/Threading.h"

namespace engine {

class FileWriter {
 public:
  enum class Mode {
    Thread,  // writes on the writer's own thread; Write only hands over
    InCall,  // writes inside each Write, on the caller's thread
  };
  static constexpr Mode kDefaultMode = kThreadsAvailable ? Mode::Thread : Mode::InCall;

  // Failures are reported on standard error, each line starting with `label` ("SERVICES").
  FileWriter(std::string path, std::string label, Mode mode = kDefaultMode,
             FileOps& ops = FileOps::System());
  // Writes the content still waiting, then stops the thread.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void Write(std::string content);
  // Returns once the content last handed over is written, or has failed.
  void Flush();

 private:
  void Run();
  void WriteNow(const std::string& content);

  std::string path_;
  std::string label_;
  Mode mode_;
  FileOps& ops_;
  // Shared with the thread, under mutex_: the content waiting, how many contents were handed
  // over and how many of them are dealt with (written, failed or overtaken), the stop request.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::optional<std::string> waiting_;
  std::uint64_t handed_ = 0;
  std::uint64_t settled_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is built
};

}  // namespace engine
