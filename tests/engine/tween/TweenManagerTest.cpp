// The tween manager under callbacks that change the tween list while it is being walked, and
// the bookkeeping that keeps finished tweens from piling up.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

class TweenManagerTest : public ::testing::Test {
 protected:
  TweenPtr To(float& v, float to, float duration) {
    return Tweens::Float(
               go, [&v] { return v; }, [&v](float x) { v = x; }, to, duration)
        ->SetEase(Ease::Linear);
  }

  Application app;
  GameObject& go = app.CreateObject("x");
  float a = 0, b = 0;
};

TEST_F(TweenManagerTest, CompletedTweensDoNotPileUp) {
  for (int i = 0; i < 50; ++i) Tweens::DelayedCall(go, 0.1f * static_cast<float>(i % 5), [] {});
  EXPECT_EQ(app.tweens().ActiveCount(), 50u);
  app.StepFrames(30);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, TweenCreatedByACallbackStartsNextFrame) {
  To(a, 1, 0.5f)->OnComplete([&] { To(b, 1, 0.5f); });
  app.StepFrames(30);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(app.tweens().ActiveCount(), 1u);
  app.StepFrames(15);
  EXPECT_NEAR(b, 0.5f, 1e-3f);
}

TEST_F(TweenManagerTest, ATweenMayRestartItselfFromItsOwnCallback) {
  int completions = 0;
  // Holds the tween weakly: a TweenPtr captured in its own callback would keep it alive.
  auto self = std::make_shared<std::weak_ptr<Tween>>();
  TweenPtr t = To(a, 1, 0.5f)->OnComplete([&completions, self] {
    if (++completions < 3) self->lock()->Restart();
  });
  *self = t;
  app.StepFrames(30);
  EXPECT_EQ(completions, 1);
  app.StepFrames(15);
  EXPECT_NEAR(a, 0.5f, 1e-3f);  // started over although it auto-kills
  app.StepFrames(60);
  EXPECT_EQ(completions, 3);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenManagerTest, CallbacksMayKillThemselvesOthersAndEverything) {
  TweenPtr later;
  TweenPtr first = To(a, 10, 1);
  first->OnUpdate([&] {
    if (a >= 4.9f) first->Kill();
  });
  later = To(b, 10, 1);  // after `first` in the list
  To(a, 0, 0.1f)->SetDelay(2);
  app.StepFrames(30);
  EXPECT_FALSE(first->IsActive());
  EXPECT_NEAR(a, 5, 1e-3f);

  TweenPtr killer = Tweens::DelayedCall(go, 0.1f, [&] { later->Kill(); });
  app.StepFrames(6);
  EXPECT_FALSE(later->IsActive());
  const float frozen = b;
  app.StepFrames(6);
  EXPECT_EQ(b, frozen);

  Tweens::DelayedCall(go, 0.1f, [&] {
    app.tweens().KillAll();
    To(b, 0, 1);  // made after the purge, so it lives
  });
  app.StepFrames(6);
  EXPECT_EQ(app.tweens().ActiveCount(), 1u);
}

TEST_F(TweenManagerTest, KillAllEndsEveryTween) {
  To(a, 1, 1);
  Tweens::NewSequence(app)->Append(To(b, 1, 1));
  app.StepFrames(10);
  app.tweens().KillAll();
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
  const float frozenA = a, frozenB = b;
  app.StepFrames(30);
  EXPECT_EQ(a, frozenA);
  EXPECT_EQ(b, frozenB);
}

}  // namespace
}  // namespace engine
