#include "engine/LocalClock.h"

#include "engine/Clock.h"
#include "engine/SaturatingTime.h"

namespace engine {
namespace {

// Seconds as a span, held at the longest span either way (a double beyond it has no int value).
WallSpan SpanOf(double seconds) {
  const double limit = std::chrono::duration<double>(WallSpan::max()).count();
  if (seconds >= limit) return WallSpan::max();
  if (seconds <= -limit) return WallSpan::min();
  return std::chrono::duration_cast<WallSpan>(std::chrono::duration<double>(seconds));
}

}  // namespace

LocalClock::LocalClock(const Clock& steps, std::optional<TimePoint> start)
    : steps_(steps),
      base_(start.value_or(std::chrono::system_clock::now())),
      stepsAtStart_(steps.Now()) {}

std::chrono::system_clock::duration LocalClock::Passed() const {
  return SpanOf(steps_.Now() - stepsAtStart_);
}

LocalClock::TimePoint LocalClock::Now() const {
  return SaturatingAdvance(base_, Passed());
}

void LocalClock::Shift(double seconds) {
  base_ = SaturatingAdvance(base_, SpanOf(seconds));
}

void LocalClock::Set(TimePoint when) {
  base_ = SaturatingAdvance(when, -Passed());
}

}  // namespace engine
