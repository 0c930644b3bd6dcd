// Where real time comes from: the system's steady clock for the window, or a virtual clock that
// headless runs and tests advance frame by frame.
#pragma once

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since some fixed origin.
  virtual double Now() const = 0;
};

class RealClock final : public Clock {
 public:
  double Now() const override;

 private:
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

}  // namespace engine
