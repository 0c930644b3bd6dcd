// The tween manager under callbacks that change the tween list while it is being walked, and
// the bookkeeping that keeps finished tweens from piling up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// A tween in each state it can be left in, for the rule that a tween dies with its objects
// whatever its state: the manager must let go of it (and of what its callbacks hold).
struct LeftTween {
  const char* name;
  bool linkOnly;  // the destroyed object is only the tween's link, not what it animates
  bool sequence;
  std::function<void(Tween&)> leave;
};

std::string Name(const LeftTween& c) {
  return std::string(c.name) + (c.linkOnly ? "ByLink" : "ByTarget") +
         (c.sequence ? "InSequence" : "");
}

void PrintTo(const LeftTween& c, std::ostream* os) {
  *os << Name(c);
}

class TweenOfDestroyedObject : public ::testing::TestWithParam<LeftTween> {
 protected:
  Application app;
  GameObject& kept = app.CreateObject("kept");
  GameObject& doomed = app.CreateObject("doomed");
  float value = 0;
};

TEST_P(TweenOfDestroyedObject, IsDroppedWhateverItsState) {
  const LeftTween& c = GetParam();
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<Tween> weak;
  {
    TweenPtr t = Tweens::Float(
        c.linkOnly ? kept : doomed, [this] { return value; }, [this](float x) { value = x; }, 1,
        0.5f);
    t->SetAutoKill(false)->OnComplete([captured] { ++*captured; });
    if (c.linkOnly) t->SetLink(doomed);
    if (c.sequence) {
      SequencePtr seq = Tweens::NewSequence(app)->Append(t);
      seq->SetAutoKill(false)->SetLink(doomed);
      t = seq;
    }
    weak = t;
    c.leave(*t);
    ASSERT_TRUE(t->IsActive());
  }
  app.Destroy(doomed);
  app.StepFrames(2);
  EXPECT_TRUE(weak.expired()) << "the manager still holds the tween";
  EXPECT_EQ(captured.use_count(), 1) << "its callback is still held";
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

const std::vector<LeftTween> kLeftTweens = [] {
  const std::vector<std::pair<const char*, std::function<void(Tween&)>>> states = {
      {"Playing", [](Tween&) {}},
      {"Paused", [](Tween& t) { t.Pause(); }},
      {"Completed", [](Tween& t) { t.Complete(); }},
      {"PausedAtStart", [](Tween& t) { t.Goto(0), t.Pause(); }},
  };
  std::vector<LeftTween> cases;
  for (const auto& [name, leave] : states) {
    cases.push_back({name, false, false, leave});
    cases.push_back({name, true, false, leave});
    cases.push_back({name, true, true, leave});
  }
  return cases;
}();

INSTANTIATE_TEST_SUITE_P(EveryState, TweenOfDestroyedObject, ::testing::ValuesIn(kLeftTweens),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace engine
