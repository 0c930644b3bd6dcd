// The device's local clock, the wall time the game reads for dates (the daily reward, the install
// time, the rating request). On the virtual clock it starts at the real time of the start and
// runs with the frames; a debug offset moves it (the script's `clock` command) without touching
// game time.
#pragma once

#include <chrono>
#include <optional>

namespace engine {

class Clock;

class LocalClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // `steps`: the application's clock (real or virtual), read for the time passed since the start.
  // `start`: the wall time at the start; none takes the system's.
  explicit LocalClock(const Clock& steps, std::optional<TimePoint> start = std::nullopt);

  TimePoint Now() const;
  // Moves the clock by `seconds` (negative: back), or to `when`. Either may cross the whole
  // range of a time point; the clock then stops at the range's end instead of wrapping round.
  void Shift(double seconds);
  void Set(TimePoint when);

 private:
  // Time passed on `steps_` since the start.
  std::chrono::system_clock::duration Passed() const;

  const Clock& steps_;
  // What the clock read at the start, moved by every Shift and Set: Now() is base_ + Passed().
  // One time point rather than a start and an offset, since the offset from one end of the
  // range to the other does not fit a duration.
  TimePoint base_;
  double stepsAtStart_;
};

}  // namespace engine
