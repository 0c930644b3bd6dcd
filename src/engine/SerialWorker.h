// One background thread that runs the jobs posted to it, one at a time, in the order posted: for
// file work (writing a file durably, pruning a cache folder) that must not cost the game thread a
// frame. Without threads (the browser build) or in InCall mode each job runs inside Post.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Threading.h"

namespace engine {

class SerialWorker {
 public:
  enum class Mode {
    Thread,  // jobs run on the worker's own thread; Post only queues
    InCall,  // each job runs inside Post, on the caller's thread
  };
  static constexpr Mode kDefaultMode = kThreadsAvailable ? Mode::Thread : Mode::InCall;

  explicit SerialWorker(Mode mode = kDefaultMode);
  // Runs every job still queued, then stops the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void Post(std::function<void()> job);
  // Returns once every job posted before the call has run.
  void Wait();

 private:
  void Run();

  Mode mode_;
  // Shared with the thread, under mutex_: the queue, how many jobs were posted and how many have
  // run, the stop request.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> queue_;
  std::uint64_t posted_ = 0;
  std::uint64_t ran_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is built
};

}  // namespace engine
