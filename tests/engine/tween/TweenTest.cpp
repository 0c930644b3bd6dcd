// Tween timing and control, seen through a float tween on a real application's virtual clock
// (60 frames a second, so frame 30 is 0.5 s in).
#include <gtest/gtest.h>

#include <vector>

#include "engine/Application.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// Checks float tweens for start capture, easing, delay, loops, restart, kill, seeking, pausing and
// time scale. To builds a tween that reads and writes the fixture's value; a test configures it,
// steps app by whole frames and compares value with the point worked out for that time. Some tests
// assign value between frames to find out when the tween reads its start. Tweens use the OutQuad
// ease unless a test sets Linear, which makes the expected numbers simple proportions.
class TweenTest : public ::testing::Test {
 protected:
  // A tween of `value` to `to`, linked to a scene object.
  TweenPtr To(float to, float duration) {
    // The getter supplies the start value when the tween begins to play, and the setter receives
    // each new value.
    return Tweens::Float(
        go, [this] { return value; }, [this](float v) { value = v; }, to, duration);
  }

  Application app;
  GameObject& go = app.CreateObject("x");
  float value = 0;
};

TEST_F(TweenTest, FollowsTheDefaultEaseAndEndsExactlyOnTheTarget) {
  int completions = 0;
  TweenPtr t = To(10, 1)->OnComplete([&] { ++completions; });
  // OutQuad, the default: 1 - (1 - t)^2.
  const struct {
    // Frames to step from the previous row, not a total: the rows are checked at 0.25, 0.5 and
    // 0.75 s. The first gives 10 * (1 - 0.75^2) = 4.375.
    int frames;
    float expected;
  } table[] = {{15, 4.375f}, {15, 7.5f}, {15, 9.375f}};
  for (const auto& row : table) {
    app.StepFrames(row.frames);
    EXPECT_NEAR(value, row.expected, 1e-3f);
    EXPECT_TRUE(t->IsPlaying());
  }
  app.StepFrames(15);
  EXPECT_EQ(value, 10.0f);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_FALSE(t->IsActive());  // auto-killed
  EXPECT_EQ(completions, 1);
  // More frames after the end must not raise the completion again.
  app.StepFrames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, CapturesTheStartValueOnItsFirstUpdateNotWhenCreated) {
  To(10, 1)->SetEase(Ease::Linear);
  value = 6;  // after creation, before the first frame
  app.StepFrames(30);
  // Halfway from 6 to 10. A start captured at creation would give 5 instead.
  EXPECT_NEAR(value, 8, 1e-3f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  value = 2;
  // With a start of 2 the offset 3 means an end of 5, so halfway is 3.5.
  To(3, 1)->SetRelative()->SetEase(Ease::Linear);
  app.StepFrames(30);
  EXPECT_NEAR(value, 3.5f, 1e-3f);
  app.StepFrames(30);
  EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenTest, DelayWaitsBeforeCapturingAndPlaying) {
  To(10, 1)->SetDelay(0.5f)->SetEase(Ease::Linear);
  app.StepFrames(20);
  EXPECT_EQ(value, 0.0f);
  value = 4;  // still in the delay: this is the start value
  // This reaches the end of the 0.5 s delay exactly, so the value hasn't moved yet.
  app.StepFrames(10);
  EXPECT_EQ(value, 4.0f);
  app.StepFrames(30);
  // Half the way from the late start value: 4 + (10 - 4) / 2 = 7.
  EXPECT_NEAR(value, 7, 1e-3f);
}

// frames counts from the start of the tween, and loops of -1 means endless. name becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  int frames;
  float expected;
  bool complete;
};

class TweenLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, ValueAfterFrames) {
  const LoopCase& c = GetParam();
  // The suite doesn't derive from TweenTest, so each case builds its own application, object and
  // value.
  Application app;
  GameObject& go = app.CreateObject("x");
  float value = 0;
  int completions = 0;
  TweenPtr t = Tweens::Float(
      go, [&] { return value; }, [&](float v) { value = v; }, 10, 1);
  t->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete([&] { ++completions; });
  app.StepFrames(c.frames);
  EXPECT_NEAR(value, c.expected, 1e-3f);
  EXPECT_EQ(t->IsComplete(), c.complete);
  // OnComplete belongs to the whole tween: finishing one pass of several doesn't raise it.
  EXPECT_EQ(completions, c.complete ? 1 : 0);
}

// Each pass lasts 1 s. Incremental passes add up: at 1.5 s the value is 10 + 5 = 15. The endless
// yoyo at 195 frames is 3.25 s in, a quarter into its fourth pass, which runs backwards, so 10 -
// 2.5 = 7.5.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenLoops,
    ::testing::Values(LoopCase{"RestartSecondPass", 2, LoopType::Restart, 90, 5, false},
                      LoopCase{"RestartEnd", 2, LoopType::Restart, 120, 10, true},
                      LoopCase{"YoyoGoingBack", 2, LoopType::Yoyo, 75, 7.5f, false},
                      LoopCase{"YoyoEndsAtStart", 2, LoopType::Yoyo, 120, 0, true},
                      LoopCase{"YoyoOddCountEndsAtEnd", 3, LoopType::Yoyo, 180, 10, true},
                      LoopCase{"IncrementalSecondPass", 3, LoopType::Incremental, 90, 15, false},
                      LoopCase{"IncrementalEnd", 3, LoopType::Incremental, 180, 30, true},
                      LoopCase{"EndlessYoyoForward", -1, LoopType::Yoyo, 150, 5, false},
                      LoopCase{"EndlessYoyoBack", -1, LoopType::Yoyo, 195, 7.5f, false},
                      LoopCase{"EndlessNeverEnds", -1, LoopType::Restart, 630, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, NonAutoKillTweenRestartsFromItsFirstStartValue) {
  value = 1;
  TweenPtr t = To(3, 1)->SetRelative()->SetAutoKill(false)->SetEase(Ease::Linear);
  std::vector<float> firstPass;
  for (int i = 0; i < 60; ++i) {
    app.StepFrame();
    firstPass.push_back(value);
  }
  ASSERT_EQ(value, 4.0f);
  app.StepFrames(5);
  EXPECT_TRUE(t->IsActive());
  EXPECT_TRUE(t->IsComplete());
  // Finished but not killed: the tween stays with the manager, ready for Restart.
  EXPECT_EQ(app.tweens().ActiveCount(), 1u);

  t->Restart();
  EXPECT_EQ(value, 1.0f);  // back at the start at once, not relative to where it ended
  for (int i = 0; i < 60; ++i) {
    app.StepFrame();
    // The replay must match the first pass frame by frame, not just at the end.
    EXPECT_FLOAT_EQ(value, firstPass[i]) << "frame " << i;
  }
}

TEST_F(TweenTest, RestartReplaysTheDelay) {
  TweenPtr t = To(10, 1)->SetDelay(0.5f)->SetAutoKill(false)->SetEase(Ease::Linear);
  // 0.5 s of delay plus 1 s of play, so the tween has just finished.
  app.StepSeconds(1.5);
  ASSERT_EQ(value, 10.0f);
  t->Restart();
  app.StepFrames(30);
  // Half a second after Restart only the delay has passed; the 0 also shows that the value was
  // rewound from 10.
  EXPECT_EQ(value, 0.0f);
  app.StepFrames(30);
  EXPECT_NEAR(value, 5, 1e-3f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAsked) {
  int completions = 0;
  TweenPtr a = To(10, 1)->SetEase(Ease::Linear)->OnComplete([&] { ++completions; });
  app.StepFrames(30);
  a->Kill();
  // Taken after Kill, so the checks below compare with the value at which the tween was stopped.
  const float frozen = value;
  app.StepFrames(60);
  EXPECT_EQ(value, frozen);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
  a->Restart();  // a killed tween stays dead
  app.StepFrames(30);
  EXPECT_EQ(value, frozen);

  TweenPtr b = To(-4, 1)->OnComplete([&] { ++completions; });
  app.StepFrames(10);
  // Kill(true) jumps to the end value and raises OnComplete before the tween goes. The count of 1
  // comes from b alone, as a never completed.
  b->Kill(true);
  EXPECT_EQ(value, -4.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(b->IsActive());
}

TEST_F(TweenTest, CompleteJumpsToTheEndOfTheLastLoop) {
  int completions = 0;
  TweenPtr t = To(10, 1)->SetLoops(2, LoopType::Yoyo)->OnComplete([&] { ++completions; });
  app.StepFrames(10);
  t->Complete();
  EXPECT_EQ(value, 0.0f);  // an even yoyo ends where it began
  EXPECT_EQ(completions, 1);
  // A second Complete on a finished tween does nothing.
  t->Complete();
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, GotoShowsTheGivenTimeAndKeepsThePlayState) {
  TweenPtr t = To(10, 1)->SetEase(Ease::Linear)->SetLoops(2)->SetAutoKill(false);
  t->Pause();
  // No frame has run yet, so Goto itself must capture the start. 1.25 s is 0.25 s into the second
  // pass, hence 2.5.
  t->Goto(1.25f);  // a quarter into the second loop
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  EXPECT_NEAR(t->Elapsed(), 1.25f, 1e-5f);
  app.StepFrames(10);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  EXPECT_FALSE(t->IsPlaying());
  t->Play();
  // Play goes on from the time set by Goto: 1.25 + 0.25 = 1.5 s, halfway through the second pass.
  app.StepFrames(15);
  EXPECT_NEAR(value, 5, 1e-3f);
  // Beyond the total of 2 s the time stops at the end, and the tween counts as complete.
  t->Goto(5);
  EXPECT_EQ(value, 10.0f);
  EXPECT_TRUE(t->IsComplete());
}

TEST_F(TweenTest, PauseHoldsTheValueAndPlayResumes) {
  TweenPtr t = To(10, 1)->SetEase(Ease::Linear);
  app.StepFrames(15);
  t->Pause();
  // The 100 paused frames don't count: 15 frames before and 15 after make 0.5 s, so the value ends
  // at 5.
  app.StepFrames(100);
  EXPECT_NEAR(value, 2.5f, 1e-3f);
  t->Play();
  app.StepFrames(15);
  EXPECT_NEAR(value, 5, 1e-3f);
}

TEST_F(TweenTest, IgnoringTheTimeScaleAdvancesByRealTime) {
  float real = 0;
  TweenPtr scaled = To(10, 1)->SetEase(Ease::Linear);
  // SetUpdate(true) makes this tween follow real time, while the one above follows the scaled
  // clock.
  Tweens::Float(
      go, [&] { return real; }, [&](float v) { real = v; }, 10, 1)
      ->SetEase(Ease::Linear)
      ->SetUpdate(true);
  app.time().SetTimeScale(0);
  app.StepFrames(30);
  EXPECT_EQ(value, 0.0f);
  EXPECT_NEAR(real, 5, 1e-3f);
  app.time().SetTimeScale(0.5f);
  app.StepFrames(30);
  // 30 frames at half speed are 0.25 s of scaled time, hence 2.5; the real-time tween has had its
  // full second by now.
  EXPECT_NEAR(value, 2.5f, 1e-3f);
  EXPECT_EQ(real, 10.0f);
}

}  // namespace
}  // namespace engine
