// Frame time on the virtual clock: frame lengths, whole-frame stepping, the time scale, the
// fixed physics step and a resume after a stop.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Drives a fresh Application a known number of frames per test and compares its clock with exact
// arithmetic. The probe component counts physics steps and keeps the delta and flag seen in the
// latest one, since those values can be read only while a step runs. Tests add it to an object,
// step the frames, then read its fields.
class FixedProbe : public Component {
 public:
  int steps = 0;
  float deltaInStep = 0;
  bool flaggedInStep = false;

 protected:
  void FixedUpdate() override {
    ++steps;
    deltaInStep = app().time().deltaTime();
    flaggedInStep = app().time().inFixedStep();
  }
};

TEST(TimeTest, EachFrameAdvancesOneFrameLength) {
  Application app;
  app.StepFrame();
  const Time& t = app.time();
  EXPECT_EQ(t.frameCount(), 1);
  EXPECT_NEAR(t.deltaTime(), 1.0 / 60, 1e-7);
  EXPECT_NEAR(t.unscaledDeltaTime(), 1.0 / 60, 1e-7);
  // With the single frame above this makes 60 frames of 1/60 s, hence exactly one second.
  app.StepFrames(59);
  EXPECT_NEAR(t.time(), 1.0, 1e-9);
  EXPECT_NEAR(t.realtimeSinceStartup(), 1.0, 1e-9);
  EXPECT_FALSE(t.inFixedStep());
}

struct StepCase {
  double seconds;
  int fps;
  long frames;
};

class StepSecondsTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepSecondsTest, RoundsUpToWholeFrames) {
  const StepCase& c = GetParam();
  Application app;
  app.SetTargetFrameRate(c.fps);
  app.StepSeconds(c.seconds);
  EXPECT_EQ(app.time().frameCount(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Durations, StepSecondsTest,
                         ::testing::Values(StepCase{0, 60, 0}, StepCase{0.001, 60, 1},
                                           StepCase{1.0 / 60, 60, 1}, StepCase{0.5, 60, 30},
                                           StepCase{0.51, 60, 31}, StepCase{1, 30, 30},
                                           StepCase{3, 60, 180}));

struct ScaleCase {
  float scale;
  int fixedSteps;  // in one real second
};

class TimeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleTest, ScalesGameTimeAndPhysicsButNotRealTime) {
  const ScaleCase& c = GetParam();
  Application app;
  FixedProbe& probe = app.CreateObject("probe").AddComponent<FixedProbe>();
  app.StepFrame();  // Start runs; physics steps count from here
  // Baselines exclude the first frame, which ran at the default scale.
  const int before = probe.steps;
  const double timeBefore = app.time().time();
  app.time().SetTimeScale(c.scale);
  app.StepFrames(60);
  const Time& t = app.time();
  EXPECT_NEAR(t.deltaTime(), c.scale / 60, 1e-6);
  EXPECT_NEAR(t.unscaledDeltaTime(), 1.0 / 60, 1e-7);
  EXPECT_NEAR(t.time() - timeBefore, c.scale, 1e-6);
  // Real time covers the first frame too, so 61 frames whatever the scale.
  EXPECT_NEAR(t.realtimeSinceStartup(), 61.0 / 60, 1e-9);
  // One step of slack, because frames and physics steps have different lengths and a step may fall
  // either side of the last frame.
  EXPECT_NEAR(probe.steps - before, c.fixedSteps, 1);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{0, 0}, ScaleCase{0.5f, 25}, ScaleCase{1, 50},
                                           ScaleCase{2, 100}));

TEST(TimeTest, NegativeTimeScaleCountsAsPaused) {
  Application app;
  app.time().SetTimeScale(-1);
  EXPECT_EQ(app.time().timeScale(), 0);
  app.StepFrames(10);
  EXPECT_EQ(app.time().time(), 0);
}

TEST(TimeTest, DeltaTimeInsideAPhysicsStepIsTheFixedStep) {
  Application app;
  FixedProbe& probe = app.CreateObject("probe").AddComponent<FixedProbe>();
  // Half scale makes the frame delta 1/120 s, so it can't be mistaken for the fixed step.
  app.time().SetTimeScale(0.5f);
  app.StepFrames(10);
  // Stops here if no step ran, as the probe would still hold its initial values.
  ASSERT_GT(probe.steps, 0);
  EXPECT_EQ(probe.deltaInStep, Time::kFixedDeltaTime);
  EXPECT_TRUE(probe.flaggedInStep);
}

// A game stopped for `gap` seconds (a hidden page) and resumed: the next frame steps one frame
// length, in game, real and physics time alike, however long the stop.
class ResumeClockTest : public ::testing::TestWithParam<double> {};

TEST_P(ResumeClockTest, TheStopCountsAsNoTime) {
  Application app;
  FixedProbe& probe = app.CreateObject("probe").AddComponent<FixedProbe>();
  app.StepFrames(30);
  const Time& t = app.time();
  const double timeBefore = t.time();
  const double realBefore = t.realtimeSinceStartup();
  const int stepsBefore = probe.steps;
  app.virtualClock()->Advance(GetParam());
  app.ResumeClock();
  app.StepFrame();
  EXPECT_NEAR(t.deltaTime(), 1.0 / 60, 1e-7);
  EXPECT_NEAR(t.time() - timeBefore, 1.0 / 60, 1e-9);
  EXPECT_NEAR(t.realtimeSinceStartup() - realBefore, 1.0 / 60, 1e-9);
  EXPECT_LE(probe.steps - stepsBefore, 1);
  EXPECT_EQ(t.frameCount(), 31);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ResumeClockTest, ::testing::Values(0.0, 0.05, 0.1, 30.0, 18000.0));

}  // namespace
}  // namespace engine
