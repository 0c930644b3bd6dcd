/*
 * Derives wall time from the start time, the seconds the step clock has advanced since, and an
 * adjustable offset.
 */
#include "engine/LocalClock.h"

#include "engine/Clock.h"

namespace engine {

LocalClock::LocalClock(const Clock& steps, std::optional<TimePoint> start)
    : steps_(steps),
      start_(start.value_or(std::chrono::system_clock::now())),
      stepsAtStart_(steps.Now()) {}

LocalClock::TimePoint LocalClock::Now() const {
  const auto passed = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(steps_.Now() - stepsAtStart_));
  return start_ + passed + offset_;
}

void LocalClock::Shift(double seconds) {
  offset_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}

void LocalClock::Set(TimePoint when) {
  // Now() already includes the old offset, so the difference is added: at 10:00 with one hour of
  // offset, setting 12:00 makes it three.
  offset_ += when - Now();
}

}  // namespace engine
