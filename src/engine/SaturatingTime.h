// Wall-clock arithmetic that stops at the ends of the clock's range instead of overflowing.
// system_clock counts int64 nanoseconds, about the years 1678 to 2262: the difference of two
// far-apart times (a saved date and a clock set far off) or a time plus a wait can lie beyond it.
#pragma once

#include <chrono>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;
using WallSpan = std::chrono::system_clock::duration;

// a - b, held at the longest span either way when the true difference lies beyond it.
constexpr WallSpan SaturatingDifference(WallTime a, WallTime b) {
  WallSpan::rep difference = 0;
  if (!__builtin_sub_overflow(a.time_since_epoch().count(), b.time_since_epoch().count(),
                              &difference)) {
    return WallSpan(difference);
  }
  return a > b ? WallSpan::max() : WallSpan::min();
}

// t + span, held at the clock's latest or earliest time.
constexpr WallTime SaturatingAdvance(WallTime t, WallSpan span) {
  WallSpan::rep sum = 0;
  if (!__builtin_add_overflow(t.time_since_epoch().count(), span.count(), &sum)) {
    return WallTime(WallSpan(sum));
  }
  return span > WallSpan::zero() ? WallTime::max() : WallTime::min();
}

}  // namespace engine
