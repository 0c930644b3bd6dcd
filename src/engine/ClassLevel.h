// Class-level (static) game state that lives as long as one application. Each value goes back to
// its initial state when a new Application starts, so tests that run many applications in one
// process never see a previous run's instances, events or counters.
#pragma once

#include <functional>
#include <utility>

namespace engine {

// Bumped by every new Application; ClassLevel values compare against it lazily.
unsigned ApplicationGeneration();
void BeginApplicationGeneration();

template <class T>
class ClassLevel {
 public:
  ClassLevel() : make_([] { return T{}; }) {}
  explicit ClassLevel(T initial) : make_([initial] { return initial; }) {}
  explicit ClassLevel(std::function<T()> make) : make_(std::move(make)) {}

  T& operator*() { return Value(); }
  T* operator->() { return &Value(); }
  ClassLevel& operator=(T value) {
    Value() = std::move(value);
    return *this;
  }

  T& Value() {
    const unsigned now = ApplicationGeneration();
    if (generation_ != now) {
      value_ = make_();
      generation_ = now;
    }
    return value_;
  }

 private:
  std::function<T()> make_;
  T value_{};
  unsigned generation_ = ~0u;
};

}  // namespace engine
