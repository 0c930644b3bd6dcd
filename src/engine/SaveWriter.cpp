// The save writer's queue and thread: pushes append under a lock and wake the writer, which takes
// the whole queue at once, so saves that arrive during a commit share the next transaction.
#include "engine/SaveWriter.h"

#include <utility>

namespace engine {

namespace {

// Enough for a burst of saves in one frame without growing the queue on the game thread.
constexpr size_t kQueueReserve = 64;

}  // namespace

SaveWriter::SaveWriter(std::unique_ptr<Sink> sink, Mode mode, Start start)
    : mode_(mode), start_(start), sink_(std::move(sink)) {
  if (mode_ == Mode::InCall) {
    if (start_ == Start::AtOnce) StartOnce();
    return;
  }
  queue_.reserve(kQueueReserve);
  thread_ = std::thread([this] { Run(); });
}

SaveWriter::~SaveWriter() {
  if (mode_ == Mode::InCall) {
    sink_.reset();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

void SaveWriter::Push(std::vector<Entry> entries) {
  if (mode_ == Mode::InCall) {
    StartOnce();
    sink_->Commit(entries);
    return;
  }
  {
    // Under one lock: the writer takes the whole queue at once, so these never straddle two
    // transactions.
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries) queue_.push_back(std::move(entry));
    pushed_ += entries.size();
  }
  queued_.notify_one();
}

bool SaveWriter::WaitForStart() {
  std::unique_lock<std::mutex> lock(mutex_);
  committed_.wait(lock, [&] { return started_; });
  return startedWell_;
}

void SaveWriter::Flush() {
  if (mode_ == Mode::InCall) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = pushed_;
  committed_.wait(lock,
                  [&] { return (started_ || start_ == Start::AtFirstSave) && done_ >= target; });
}

void SaveWriter::StartOnce() {
  if (started_) return;
  const bool well = sink_->Start();
  if (mode_ == Mode::InCall) {
    started_ = true;
    startedWell_ = well;
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = true;
  startedWell_ = well;
  committed_.notify_all();
}

void SaveWriter::Run() {
  if (start_ == Start::AtOnce) StartOnce();
  std::vector<Entry> batch;
  batch.reserve(kQueueReserve);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) break;  // stopping, with nothing left to write
    batch.swap(queue_);
    const uint64_t upTo = pushed_;
    lock.unlock();
    StartOnce();
    sink_->Commit(batch);
    batch.clear();
    lock.lock();
    done_ = upTo;
    committed_.notify_all();
  }
  lock.unlock();
  // Closing the file may sync it too: that stays on this thread.
  sink_.reset();
}

}  // namespace engine
