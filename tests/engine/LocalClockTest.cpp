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

}  // namespace
}  // namespace engine
