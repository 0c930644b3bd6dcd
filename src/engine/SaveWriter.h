// Takes saves off the game thread: the store hands each save to the writer, which commits them
// in order on a thread of its own, gathering those that queue up during a commit into the next
// one. Without threads (the browser build) the same writer commits each save inside the call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/SaveStore.h"

namespace engine {

class SaveWriter {
 public:
  enum class Mode {
    Thread,  // commits on the writer's own thread; a save call only queues
    InCall,  // commits inside each save call, on the caller's thread
  };
  // Thread where the platform has threads, else InCall.
  static constexpr Mode kDefaultMode =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
      Mode::InCall;
#else
      Mode::Thread;
#endif

  using Entry = SaveStore::Entry;

  // What the writer drives. Every call, the destructor included, runs on the writer's thread
  // (or in the caller's, InCall), one at a time. Failures are the sink's to report.
  class Sink {
   public:
    virtual ~Sink() = default;
    // The first job, before any commit (preparing the file); false when the sink cannot write.
    virtual bool Start() = 0;
    // Makes every entry of `batch` durable, in order, as one transaction.
    virtual void Commit(const std::vector<Entry>& batch) = 0;
  };

  enum class Start {
    AtOnce,       // the first job runs as the writer is made
    AtFirstSave,  // it runs with the first save, or never when nothing is saved
  };

  SaveWriter(std::unique_ptr<Sink> sink, Mode mode, Start start = Start::AtOnce);
  // Commits everything queued, then destroys the sink on the writer and waits for it.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues saves (Thread) or commits them at once (InCall). The entries of one push always share
  // one transaction.
  void Push(std::vector<Entry> entries);
  void Push(std::string key, SaveStore::Value value) {
    std::vector<Entry> one;
    one.push_back(Entry{std::move(key), std::move(value)});
    Push(std::move(one));
  }
  // Waits for the sink's first job; its result. Only for AtOnce: AtFirstSave's waits for a save.
  bool WaitForStart();
  // Returns once every save pushed before the call has been committed (or has failed), and, for
  // AtOnce, the first job is done.
  void Flush();
  Mode mode() const {
    return mode_;
  }

 private:
  void Run();
  // Runs the sink's first job unless it has run.
  void StartOnce();

  Mode mode_;
  Start start_;
  std::unique_ptr<Sink> sink_;
  // Shared with the writer thread, under mutex_: the queue, the count of saves pushed and of
  // saves committed (each save's number is its place in the push order), the first job's
  // outcome and the stop request.
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable committed_;
  std::vector<Entry> queue_;
  uint64_t pushed_ = 0;
  uint64_t done_ = 0;
  bool started_ = false;
  bool startedWell_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is built
};

}  // namespace engine
