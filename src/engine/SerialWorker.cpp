#include "engine/SerialWorker.h"

#include <utility>

namespace engine {

SerialWorker::SerialWorker(Mode mode) : mode_(mode) {
  if (mode_ == Mode::Thread) thread_ = std::thread([this] { Run(); });
}

SerialWorker::~SerialWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::Post(std::function<void()> job) {
  if (mode_ == Mode::InCall) {
    job();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++posted_;
  }
  wake_.notify_one();
}

void SerialWorker::Wait() {
  if (mode_ == Mode::InCall) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = posted_;
  done_.wait(lock, [&] { return ran_ >= target; });
}

void SerialWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return;  // stopping, with nothing left to run
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
    ++ran_;
    done_.notify_all();
  }
}

}  // namespace engine
