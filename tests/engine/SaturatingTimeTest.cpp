// Wall-clock differences and advances at the ends of the clock's range: they stop there instead
// of wrapping round to the other side.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/SaturatingTime.h"

namespace engine {
namespace {

using namespace std::chrono;

WallTime Day(year_month_day date) {
  return time_point_cast<WallSpan>(sys_days{date});
}

const WallTime kToday = Day(2027y / January / 2);
const WallTime kEarliest = WallTime::min();
const WallTime kLatest = WallTime::max();

TEST(SaturatingTimeTest, DifferencesStopAtTheLongestSpan) {
  struct Case {
    const char* name;
    WallTime a, b;
    WallSpan expected;
  };
  const Case cases[] = {
      {"a day apart", kToday, Day(2027y / January / 1), hours(24)},
      {"a day back", Day(2027y / January / 1), kToday, -hours(24)},
      {"equal", kToday, kToday, WallSpan::zero()},
      {"1700 minus today", Day(1700y / January / 1), kToday, WallSpan::min()},
      {"2199 minus 1900", Day(2199y / December / 31), Day(1900y / January / 1), WallSpan::max()},
      {"earliest minus latest", kEarliest, kLatest, WallSpan::min()},
      {"latest minus earliest", kLatest, kEarliest, WallSpan::max()},
      {"just inside", kEarliest + hours(1), kEarliest, hours(1)},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingDifference(c.a, c.b), c.expected) << c.name;
}

TEST(SaturatingTimeTest, AdvancesStopAtTheClocksEnds) {
  struct Case {
    const char* name;
    WallTime t;
    WallSpan span;
    WallTime expected;
  };
  const Case cases[] = {
      {"six hours on", kToday, hours(6), kToday + hours(6)},
      {"six hours back", kToday, -hours(6), kToday - hours(6)},
      {"past the latest", kLatest - hours(1), hours(6), kLatest},
      {"before the earliest", kEarliest + hours(1), -hours(6), kEarliest},
      {"the longest span from today", kToday, WallSpan::max(), kLatest},
      {"the longest span back from 1900", Day(1900y / January / 1), WallSpan::min(), kEarliest},
      {"onto the latest exactly", kLatest - hours(1), hours(1), kLatest},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdvance(c.t, c.span), c.expected) << c.name;
}

}  // namespace
}  // namespace engine
