// The device's local clock: it runs with the application's frames and a debug offset moves it
// without touching game time.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/Application.h"

namespace engine {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

long Millis(LocalClock::TimePoint a, LocalClock::TimePoint b) {
  return static_cast<long>(duration_cast<milliseconds>(a - b).count());
}

TEST(LocalClockTest, RunsWithTheFramesAndMovesByShiftAndSet) {
  Application app;
  const LocalClock::TimePoint start = app.localClock().Now();
  EXPECT_LT(std::chrono::abs(start - std::chrono::system_clock::now()), std::chrono::seconds(5));
  app.StepSeconds(2);
  EXPECT_NEAR(Millis(app.localClock().Now(), start), 2000, 20);

  const double gameTime = app.time().time();
  app.localClock().Shift(-3600);
  EXPECT_NEAR(Millis(app.localClock().Now(), start), 2000 - 3600 * 1000, 20);
  EXPECT_EQ(app.time().time(), gameTime);

  const LocalClock::TimePoint christmas = start + std::chrono::hours(24 * 2);
  app.localClock().Set(christmas);
  EXPECT_EQ(app.localClock().Now(), christmas);
  app.StepSeconds(1);
  EXPECT_NEAR(Millis(app.localClock().Now(), christmas), 1000, 20);
}

// Set and Shift reach any time of the clock's range from any other, and stop at its ends.
TEST(LocalClockTest, MovesAcrossTheWholeRangeAndStopsAtItsEnds) {
  using namespace std::chrono;
  const auto day = [](year_month_day date) {
    return time_point_cast<system_clock::duration>(sys_days{date});
  };
  Application app;
  LocalClock& clock = app.localClock();
  struct Move {
    const char* name;
    LocalClock::TimePoint setTo;  // first
    double shift;                 // then
    LocalClock::TimePoint expected;
  };
  const LocalClock::TimePoint latest = LocalClock::TimePoint::max();
  const LocalClock::TimePoint earliest = LocalClock::TimePoint::min();
  const Move moves[] = {
      {"2199 back to 1900", day(1900y / January / 1), 0, day(1900y / January / 1)},
      {"1900 on to 2199", day(2199y / December / 31), 0, day(2199y / December / 31)},
      {"1700 on by 250 years", day(1700y / January / 1), 250.0 * 365 * 86400,
       day(1700y / January / 1) + seconds(250ll * 365 * 86400)},
      {"past the latest", day(2262y / April / 1), 3e7, latest},
      {"before the earliest", day(1678y / January / 1), -3e9, earliest},
      {"far beyond a span", day(2000y / January / 1), 1e30, latest},
  };
  for (const Move& m : moves) {
    clock.Set(m.setTo);
    clock.Shift(m.shift);
    EXPECT_EQ(clock.Now(), m.expected) << m.name;
  }
  clock.Set(day(1900y / January / 1));
  app.StepSeconds(1);
  EXPECT_NEAR(Millis(clock.Now(), day(1900y / January / 1)), 1000, 20);
}

}  // namespace
}  // namespace engine
