// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink(Component& c) { co_await WaitSeconds{0.5f}; ...; co_await NextFrame{}; }
//   component.StartRoutine(Blink(*this));
//
// A routine runs at once up to its first wait. WaitSeconds counts game time (scaled),
// WaitRealSeconds counts real time, NextFrame resumes in the next frame's routine step.
#pragma once

#include <exception>
#include <utility>

#include "engine/Coroutine.h"

namespace engine {

// Names one started routine; 0 names none (a routine that ended before its first wait).
using RoutineId = unsigned long;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  float seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool IsDone() const { return !handle_ || handle_.done(); }
  // Runs the routine up to its next wait.
  void Resume() {
    if (!IsDone()) handle_.resume();
  }
  const WaitRequest& Wait() const { return handle_.promise().wait; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return {{WaitKind::GameSeconds, seconds}}; }
};
struct WaitRealSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds}}; }
};
struct NextFrame {
  detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFrame, 0}}; }
};

}  // namespace engine
