// Sequences: where items land on the timeline, the order things happen in, restarts and loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// Builds sequences from tweens, intervals, callbacks and a nested sequence, steps a real
// Application and checks where each value stands and when each callback fires. The tweens write to
// the fixture's floats, and Log records the frame number next to a name. A frame is 1/60 s, so 30
// frames are 0.5 s and a linear tween shows its elapsed share directly. Because go is created from
// app, app has to be declared before it.
class SequenceTest : public ::testing::Test {
 protected:
  // A linear tween of `v` to `to`.
  TweenPtr To(float& v, float to, float duration) {
    // Linear replaces the default ease, so halfway in time is halfway in value.
    return Tweens::Float(
               go, [&v] { return v; }, [&v](float x) { v = x; }, to, duration)
        ->SetEase(Ease::Linear);
  }
  // Logs `what` with the frame it happened on.
  std::function<void()> Log(std::string what) {
    // The frame count is read when the callback runs, not when Log is called; the name is copied
    // into the callback.
    return [this, what] { log.push_back(what + "@" + std::to_string(app.time().frameCount())); };
  }

  Application app;
  GameObject& go = app.CreateObject("x");
  float a = 0, b = 0, c = 0;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, AppendJoinIntervalAndCallbacksPlayInTimelineOrder) {
  SequencePtr seq = Tweens::NewSequence(app);
  // On the timeline a runs 0 to 1 s and b 0 to 0.5 s; cb1 is at 1 s, the interval ends at 1.5 s
  // where cb2 sits, and c runs 1.5 to 2 s.
  seq->Append(To(a, 1, 1)->OnComplete(Log("a")))
      ->Join(To(b, 2, 0.5f)->OnComplete(Log("b")))
      ->AppendCallback(Log("cb1"))
      ->AppendInterval(0.5f)
      ->AppendCallback(Log("cb2"))
      ->Append(To(c, 4, 0.5f)->OnComplete(Log("c")));
  seq->OnComplete(Log("seq"));
  EXPECT_FLOAT_EQ(seq->Duration(), 2.0f);
  EXPECT_EQ(app.tweens().ActiveCount(), 1u);  // the items belong to the sequence

  app.StepFrames(15);
  EXPECT_NEAR(a, 0.25f, 1e-4f);
  EXPECT_NEAR(b, 1.0f, 1e-4f);  // joined: starts with a
  app.StepFrames(90);           // 1.75 s
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_NEAR(c, 2.0f, 1e-3f);  // c starts at 1.5 s
  app.StepFrames(15);
  EXPECT_EQ(c, 4.0f);
  // At equal times the order of adding decides: a completes before cb1 at frame 60, and c before
  // the sequence itself at frame 120.
  EXPECT_EQ(log,
            (std::vector<std::string>{"b@30", "a@60", "cb1@60", "cb2@90", "c@120", "seq@120"}));
  EXPECT_FALSE(seq->IsActive());
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(SequenceTest, InsertAndPrependIntervalPlaceItemsAtTimes) {
  SequencePtr seq = Tweens::NewSequence(app);
  // PrependInterval shifts what is already placed: a moves from 0.25 to 0.75 s and the callback
  // from 0.5 to 1 s, which is frame 60. The end moves from 0.75 to 1.25 s.
  seq->Insert(0.25f, To(a, 1, 0.5f))->InsertCallback(0.5f, Log("cb"))->PrependInterval(0.5f);
  EXPECT_FLOAT_EQ(seq->Duration(), 1.25f);
  app.StepFrames(45);  // 0.75 s: a just starts
  EXPECT_EQ(a, 0.0f);
  EXPECT_TRUE(log.empty());
  app.StepFrames(15);
  EXPECT_NEAR(a, 0.5f, 1e-3f);
  EXPECT_EQ(log, (std::vector<std::string>{"cb@60"}));
}

TEST_F(SequenceTest, ItemsPlayOnlyThroughTheirSequence) {
  TweenPtr item = To(a, 1, 1);
  SequencePtr seq = Tweens::NewSequence(app);
  // Append takes the item over from the manager, so the active count is 1 and pausing the sequence
  // holds the item too.
  seq->Append(item);
  seq->Pause();
  app.StepFrames(30);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(app.tweens().ActiveCount(), 1u);
  seq->Play();
  app.StepFrames(30);
  EXPECT_NEAR(a, 0.5f, 1e-3f);  // not twice as far: the manager does not advance it too
}

TEST_F(SequenceTest, ChildDelayIsPartOfItsPlace) {
  SequencePtr seq = Tweens::NewSequence(app);
  // The delay takes up room: a waits until 0.5 s and ends at 1 s, and only then does b start.
  seq->Append(To(a, 1, 0.5f)->SetDelay(0.5f))->Append(To(b, 1, 0.5f));
  EXPECT_FLOAT_EQ(seq->Duration(), 1.5f);
  app.StepFrames(45);
  EXPECT_NEAR(a, 0.5f, 1e-3f);
  EXPECT_EQ(b, 0.0f);
  app.StepFrames(30);
  EXPECT_NEAR(b, 0.5f, 1e-3f);
}

TEST_F(SequenceTest, RestartOfAKeptSequenceReplaysTheSameValues) {
  Transform& tf = go.transform();
  tf.SetPosition({1, 1, 0});
  int calls = 0;
  SequencePtr seq = Tweens::NewSequence(app);
  // From {1, 1, 0} the relative move ends at {3, 1, 0}, then MoveY goes to the absolute height 5,
  // giving {3, 5, 0}. The tween of a joins MoveY, so it starts at 0.5 s.
  seq->Append(Tweens::Move(tf, {2, 0, 0}, 0.5f)->SetRelative())
      ->AppendCallback([&] { ++calls; })
      ->Append(Tweens::MoveY(tf, 5, 0.5f))
      ->Join(To(a, 3, 0.25f)->SetRelative());
  // Without this the sequence would be killed on completion and Restart could not revive it.
  seq->SetAutoKill(false);

  auto play = [&] {
    std::vector<Vec3> out;
    // The sequence lasts 60 frames; the other 10 record that the end position holds.
    for (int i = 0; i < 70; ++i) {
      app.StepFrame();
      out.push_back(tf.position());
    }
    return out;
  };
  const std::vector<Vec3> first = play();
  ASSERT_EQ(first.back(), (Vec3{3, 5, 0}));
  EXPECT_EQ(a, 3.0f);
  EXPECT_TRUE(seq->IsComplete());
  EXPECT_TRUE(seq->IsActive());

  seq->Restart();
  // Restart puts the start values back at once, before another frame runs.
  EXPECT_EQ(tf.position(), (Vec3{1, 1, 0}));
  EXPECT_EQ(a, 0.0f);
  const std::vector<Vec3> second = play();
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(second[i].x, first[i].x, 1e-5f) << "frame " << i;
    EXPECT_NEAR(second[i].y, first[i].y, 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(a, 3.0f);  // relative to the first start, not to where it ended
  EXPECT_EQ(calls, 2);
}

TEST_F(SequenceTest, LoopsReplayAndCallbacksFireOncePerPass) {
  int calls = 0;
  SequencePtr seq = Tweens::NewSequence(app);
  seq->Append(To(a, 1, 0.5f))->AppendCallback([&] { ++calls; })->Append(To(b, 1, 0.5f));
  seq->SetLoops(3);
  // One pass lasts 1 s, so 1.25 s is 0.25 s into the second, where a is halfway and the callback
  // at 0.5 s is not yet due.
  app.StepFrames(75);  // a quarter into the second pass
  EXPECT_NEAR(a, 0.5f, 1e-3f);
  EXPECT_EQ(b, 0.0f);  // rewound for the new pass
  EXPECT_EQ(calls, 1);
  app.StepFrames(15);
  EXPECT_EQ(calls, 2);
  app.StepFrames(90);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(b, 1.0f);
  EXPECT_TRUE(seq->IsComplete());
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
  std::vector<std::string> order;
  SequencePtr seq = Tweens::NewSequence(app);
  seq->Append(To(a, 1, 0.5f))
      ->Append(To(b, 1, 0.5f))
      ->InsertCallback(0.25f, [&] { order.push_back("early"); })
      ->InsertCallback(0.75f, [&] { order.push_back("late"); });
  seq->SetLoops(2, LoopType::Yoyo);
  // 1.25 s of play is position 0.75 s on the way back: b is halfway and a still at its end.
  app.StepFrames(75);  // 0.25 s back from the end
  EXPECT_EQ(a, 1.0f);
  EXPECT_NEAR(b, 0.5f, 1e-3f);
  app.StepFrames(30);
  EXPECT_EQ(b, 0.0f);
  EXPECT_NEAR(a, 0.5f, 1e-3f);
  app.StepFrames(15);
  EXPECT_EQ(a, 0.0f);
  EXPECT_TRUE(seq->IsComplete());
  // The backward pass fires the callbacks again, in reverse order.
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "late", "early"}));
}

TEST_F(SequenceTest, KillingASequenceKillsItsItems) {
  TweenPtr item = To(a, 1, 1);
  SequencePtr seq = Tweens::NewSequence(app);
  seq->Append(item);
  app.StepFrames(10);
  seq->Kill();
  // The test's own pointer keeps the item readable after the kill.
  EXPECT_FALSE(item->IsActive());
  const float frozen = a;
  app.StepFrames(30);
  EXPECT_EQ(a, frozen);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(SequenceTest, NestedSequencePlaysInsideItsParent) {
  int inner = 0;
  SequencePtr child = Tweens::NewSequence(app);
  child->AppendCallback([&] { ++inner; })->Append(To(b, 1, 0.5f));
  SequencePtr seq = Tweens::NewSequence(app);
  // a fills 0 to 0.5 s and the child 0.5 to 1 s, so at 0.75 s b is halfway and the inner callback
  // has fired once.
  seq->Append(To(a, 1, 0.5f))->Append(child);
  seq->SetLoops(2);
  app.StepFrames(45);
  EXPECT_EQ(a, 1.0f);
  EXPECT_NEAR(b, 0.5f, 1e-3f);
  EXPECT_EQ(inner, 1);
  app.StepFrames(75);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(inner, 2);  // the inner callback at its start fires again in the second pass
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
