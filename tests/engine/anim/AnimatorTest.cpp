// The animator on a real application's virtual clock (60 frames a second, so frame 30 is 0.5 s
// in): playback and poses, parameters and transitions, Play, clip events, time scale, and
// targets that go away.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/anim/Animator.h"

namespace engine {
namespace {

// A clip that moves the animated object's x from `from` to `to` over `length` seconds.
AnimationClip Slide(std::string name, float length, float from, float to, bool loop = false) {
  AnimationClip clip(std::move(name), length, loop);
  // The empty path addresses the animated object itself, and with no ease given the value runs in
  // a straight line: from 0 to 10 over one second it is at 5 after 0.5 s. Hold passes the same
  // value twice, so x stays put at every clip time.
  clip.AddKey("", AnimProperty::PositionX, 0, from).AddKey("", AnimProperty::PositionX, length, to);
  return clip;
}

// A one-second clip that holds x at `x`: tells states apart by the pose.
AnimationClip Hold(std::string name, float x, bool loop = true) {
  return Slide(std::move(name), 1, x, x, loop);
}

// Each test fills a controller, hands it to Make and then waits by stepping frames instead of
// sleeping. One application serves a whole test, so frame numbers run on when a test makes a
// second rig.
class AnimatorTest : public ::testing::Test {
 protected:
  // A "Rig" object with a child Body, a grandchild Body/Face and an animator running `c`. Every
  // clip event is written to `events` with its frame number.
  Animator& Make(const AnimatorController& c) {
    // The controller and the subscription are put in place inside the spawn callback, before the
    // test steps a frame, so an event on the first frame is recorded too. The handler reads the
    // frame count when the event fires, not when it subscribes.
    GameObject& rig = app.Spawn("Rig", [&](GameObject& o) {
      o.CreateChild("Body").CreateChild("Face");
      Animator& a = o.AddComponent<Animator>();
      a.controller = c;
      a.onClipEvent.Subscribe(
          [this](const std::string& name) { events.emplace_back(app.time().frameCount(), name); });
    });
    // The reference is good only while the rig lives; tests that loop destroy their rig before the
    // next pass makes another.
    return *rig.GetComponent<Animator>();
  }
  float X(const Animator& a) const { return a.gameObject().transform().localPosition().x; }

  Application app;
  std::vector<std::pair<long, std::string>> events;
};

TEST_F(AnimatorTest, NonLoopingClipHoldsItsEndAndALoopingOneStartsOver) {
  for (bool loop : {false, true}) {
    AnimatorController c;
    c.AddState("Slide", Slide("slide", 1, 0, 10, loop));
    Animator& a = Make(c);
    app.StepFrames(30);
    EXPECT_NEAR(X(a), 5, 1e-3f);
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-4f);
    app.StepFrames(60);
    // 90 frames are 1.5 s of a one-second clip. Looping wraps the pose to 0.5 s, so x is 5, while
    // NormalizedTime goes on counting passes and reads 1.5. Without looping both stop at the end,
    // at 10 and 1.0.
    EXPECT_NEAR(X(a), loop ? 5 : 10, 1e-3f) << "loop " << loop;
    EXPECT_NEAR(a.NormalizedTime(), loop ? 1.5f : 1.0f, 1e-4f) << "loop " << loop;
    app.DestroyImmediate(a.gameObject());
  }
}

TEST_F(AnimatorTest, ChildPathTrackMovesOnlyThatPropertyOfThatChild) {
  AnimationClip clip("face", 1);
  clip.AddKey("Body/Face", AnimProperty::PositionY, 0, 0)
      .AddKey("Body/Face", AnimProperty::PositionY, 1, 4)
      .AddKey("Body", AnimProperty::EulerZ, 0, 0)
      .AddKey("Body", AnimProperty::EulerZ, 1, 90)
      .AddKey("Body", AnimProperty::ScaleY, 0, 1)
      .AddKey("Body", AnimProperty::ScaleY, 1, 3);
  AnimatorController c;
  c.AddState("Look", clip);
  Animator& a = Make(c);
  GameObject& body = *a.gameObject().FindChild("Body");
  // Face is a child of Body, so this lookup by bare name reaches below the direct children; the
  // clip's keys give the full path Body/Face instead.
  GameObject& face = *a.gameObject().FindChild("Face");
  // Values unlike the defaults, so that a write to x or z by the y track would show.
  face.transform().SetLocalPosition({7, 0, 2});
  // Half a second is halfway through each track: y from 0 to 4 gives 2, z from 0 to 90 gives 45,
  // the scale from 1 to 3 gives 2.
  app.StepFrames(30);
  EXPECT_NEAR(face.transform().localPosition().y, 2, 1e-3f);
  EXPECT_EQ(face.transform().localPosition().x, 7.0f);  // not tracked: left as it was
  EXPECT_EQ(face.transform().localPosition().z, 2.0f);
  EXPECT_NEAR(body.transform().localEulerAngles().z, 45, 1e-2f);
  EXPECT_NEAR(body.transform().localScale().y, 2, 1e-3f);
  EXPECT_EQ(body.transform().localScale().x, 1.0f);
  EXPECT_EQ(body.transform().localPosition().y, 0.0f);
  EXPECT_EQ(a.gameObject().transform().localPosition().y, 0.0f);
}

TEST_F(AnimatorTest, BoolTransitionsGoBothWaysAndUndeclaredParametersStillWork) {
  AnimatorController c;
  c.AddState("Idle", Hold("idle", 0));
  c.AddState("Jump", Hold("jump", 5));
  // Jump is never declared with AddBool. Until it is set it counts as false, so Idle stays. The
  // two conditions are opposites, so the animator cannot bounce between the states while the value
  // holds.
  c.AddTransition("Idle", "Jump", Condition::BoolIs("Jump", true));
  c.AddTransition("Jump", "Idle", Condition::BoolIs("Jump", false));
  c.AddBool("Ready", true);
  Animator& a = Make(c);
  EXPECT_EQ(a.CurrentStateName(), "Idle");  // before the first frame too
  EXPECT_TRUE(a.GetBool("Ready"));
  EXPECT_FALSE(a.GetBool("Never"));

  app.StepFrames(3);
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  a.SetBool("Jump", true);
  // One frame both takes the transition and poses the new state, so x is already 5 when it ends.
  app.StepFrame();
  EXPECT_EQ(a.CurrentStateName(), "Jump");
  EXPECT_EQ(X(a), 5.0f);
  app.StepFrames(3);
  EXPECT_EQ(a.CurrentStateName(), "Jump");
  a.SetBool("Jump", false);
  app.StepFrame();
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  EXPECT_EQ(X(a), 0.0f);

  a.SetBool("Unused", true);
  a.SetBool("Ready", false);
  EXPECT_TRUE(a.GetBool("Unused"));
  EXPECT_FALSE(a.GetBool("Ready"));
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransitionAndOtherwiseStaysSet) {
  AnimationClip hop("hop", 0.25f);
  hop.AddEvent(0, "HopStart");
  AnimatorController c;
  c.AddState("Idle", Hold("idle", 0));
  c.AddState("Hop", hop);
  c.AddTransition("Idle", "Hop", Condition::Trigger("Hop"));
  // No condition, only an exit time in clip lengths: 1 means the end of the 0.25 s hop, about 15
  // frames after it starts.
  c.AddTransition("Hop", "Idle").SetExitTime(1);
  Animator& a = Make(c);

  a.SetTrigger("Hop");
  // A trigger is set or not set, it does not count: two calls before a frame still give a single
  // hop.
  a.SetTrigger("Hop");
  app.StepFrame();
  EXPECT_EQ(a.CurrentStateName(), "Hop");
  EXPECT_FALSE(a.IsTriggerSet("Hop"));
  app.StepFrames(60);  // back in Idle after 0.25 s, with nothing left to hop again
  EXPECT_EQ(a.CurrentStateName(), "Idle");
  // HopStart sits at time 0 and fires on each entry into Hop, so the number of events is the
  // number of hops.
  EXPECT_EQ(events.size(), 1u);

  // Set while Hop plays, where nothing uses it: it waits for Idle.
  a.SetTrigger("Hop");
  app.StepFrame();
  app.StepFrame();
  // The hop is only about two frames old. Five more leave it well short of its 15, so the trigger
  // has to wait.
  a.SetTrigger("Hop");
  app.StepFrames(5);
  EXPECT_EQ(a.CurrentStateName(), "Hop");
  EXPECT_TRUE(a.IsTriggerSet("Hop"));
  // These frames carry the first hop past its end into Idle, where the waiting trigger is used at
  // once, and stop before the second hop is over.
  app.StepFrames(15);
  EXPECT_EQ(a.CurrentStateName(), "Hop");  // the second hop
  EXPECT_FALSE(a.IsTriggerSet("Hop"));
  EXPECT_EQ(events.size(), 3u);

  // No transition names this trigger, so frames alone never clear it; ResetTrigger does.
  a.SetTrigger("Other");
  app.StepFrames(30);
  EXPECT_TRUE(a.IsTriggerSet("Other"));
  a.ResetTrigger("Other");
  EXPECT_FALSE(a.IsTriggerSet("Other"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheSourceClipEvenWhenConditionsHold) {
  AnimatorController c;
  c.AddState("Shake", Slide("shake", 1, 0, 1));
  c.AddState("Drop", Hold("drop", 9));
  c.AddState("Land", Hold("land", 4));
  c.AddTransition("Shake", "Drop").SetExitTime(1);
  c.AddTransition("Drop", "Land", Condition::BoolIs("Down", true)).SetExitTime(0.5f);
  Animator& a = Make(c);
  // Down holds from the start, so the exit time alone delays the move from Drop to Land.
  a.SetBool("Down", true);
  // 59 frames are 0.983 s, just short of the clip's end; the 60th reaches 1.0 and the transition
  // is taken in that frame.
  app.StepFrames(59);
  EXPECT_EQ(a.CurrentStateName(), "Shake");
  app.StepFrame();
  EXPECT_EQ(a.CurrentStateName(), "Drop");
  EXPECT_EQ(X(a), 9.0f);
  // Drop's time starts from zero on entry, so its exit time of 0.5 is reached 30 frames after the
  // switch, not 29.
  app.StepFrames(29);
  EXPECT_EQ(a.CurrentStateName(), "Drop");
  app.StepFrame();
  EXPECT_EQ(a.CurrentStateName(), "Land");
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButDoesNotRestartItsTarget) {
  AnimatorController c;
  c.AddState("A", Hold("a", 1));
  c.AddState("B", Hold("b", 2));
  c.AddState("Hit", Hold("hit", 3, false));
  c.AddTransition("A", "B", Condition::BoolIs("ToB", true));
  c.AddAnyStateTransition("Hit", Condition::Trigger("Hit"));
  // The first pass enters Hit from A and the second from B, through the same any-state transition.
  for (bool fromB : {false, true}) {
    Animator& a = Make(c);
    a.SetBool("ToB", fromB);
    app.StepFrames(2);
    EXPECT_EQ(a.CurrentStateName(), fromB ? "B" : "A");
    a.SetTrigger("Hit");
    app.StepFrame();
    EXPECT_EQ(a.CurrentStateName(), "Hit");
    EXPECT_EQ(X(a), 3.0f);
    app.StepFrames(30);
    a.SetTrigger("Hit");
    app.StepFrame();
    // About 31 frames into a one-second clip is roughly 0.52; a restart would have put it back
    // near 0.
    EXPECT_GT(a.NormalizedTime(), 0.5f);  // not restarted
    EXPECT_TRUE(a.IsTriggerSet("Hit"));   // and not consumed
    app.DestroyImmediate(a.gameObject());
  }
}

TEST_F(AnimatorTest, PlayJumpsToTheStartOfAStateAtOnce) {
  AnimatorController c;
  c.AddState("Idle", Hold("idle", 0));
  c.AddState("Empty", Slide("empty", 1, 20, 30));
  Animator& a = Make(c);
  app.StepFrames(10);
  a.Play("Empty");
  EXPECT_EQ(a.CurrentStateName(), "Empty");
  EXPECT_EQ(a.NormalizedTime(), 0.0f);
  // Play poses the object itself. If it left that to the next frame, x would still be Idle's 0
  // here.
  EXPECT_EQ(X(a), 20.0f);  // the first pose, before the next frame
  app.StepFrames(30);
  EXPECT_NEAR(X(a), 25, 1e-3f);
  a.Play("Empty");  // again: from the start
  EXPECT_EQ(X(a), 20.0f);

  testing::internal::CaptureStderr();
  // An unknown name is reported and otherwise ignored: the current state stays.
  a.Play("Nowhere");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.CurrentStateName(), "Empty");
  EXPECT_NE(err.find("ANIM: Animator on 'Rig': no state 'Nowhere'"), std::string::npos) << err;
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPassIncludingTheStart) {
  AnimationClip loop("loop", 0.5f, true);
  loop.AddEvent(0.25f, "Tick").AddEvent(0, "Begin");
  AnimationClip once("once", 1);
  once.AddEvent(0.5f, "Anim_DialRotate").AddEvent(1, "Anim_UIShow");
  AnimatorController c;
  c.AddState("Loop", loop);
  c.AddState("Once", once);
  Animator& a = Make(c);
  app.StepFrames(60);
  // The clip is 30 frames long. Begin fires on frame 1 because the first window includes time 0,
  // and then at each wrap, on 30 and 60; Tick falls 15 frames into each pass.
  const std::vector<std::pair<long, std::string>> loopExpected = {
      {1, "Begin"}, {15, "Tick"}, {30, "Begin"}, {45, "Tick"}, {60, "Begin"}};
  EXPECT_EQ(events, loopExpected);

  events.clear();
  a.Play("Once");
  app.StepFrames(180);
  // Play came at frame 60, so 0.5 s is frame 90 and the clip's end is frame 120. The event at the
  // very end fires once, although the clip then holds there for 120 more frames.
  const std::vector<std::pair<long, std::string>> onceExpected = {{90, "Anim_DialRotate"},
                                                                  {120, "Anim_UIShow"}};
  EXPECT_EQ(events, onceExpected);
}

TEST_F(AnimatorTest, EventHandlersOfDestroyedReceiversAreSkipped) {
  AnimationClip clip("c", 0.5f, true);
  clip.AddEvent(0.25f, "Anim_Tick");
  AnimatorController c;
  c.AddState("S", clip);
  Animator& a = Make(c);
  // An empty component: it only gives the handler an owner whose lifetime decides whether the
  // handler is still called.
  struct Receiver : Component {};
  GameObject& other = app.Spawn("Receiver", [](GameObject& o) { o.AddComponent<Receiver>(); });
  int calls = 0;
  a.AddEventHandler(*other.GetComponent<Receiver>(), [&](const std::string&) { ++calls; });
  app.StepFrames(30);
  EXPECT_EQ(calls, 1);
  app.Destroy(other);
  // Ticks fall on frames 15, 45 and 75. The fixture's own subscription sees all three, the
  // receiver only the first.
  app.StepFrames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(events.size(), 3u);  // the animator itself goes on
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesPlaybackEventsAndTransitions) {
  AnimationClip slide = Slide("slide", 1, 0, 10);
  slide.AddEvent(0.75f, "Late");
  AnimatorController c;
  c.AddState("Slide", slide);
  c.AddState("Done", Hold("done", -1));
  c.AddTransition("Slide", "Done").SetExitTime(1);
  Animator& a = Make(c);
  app.StepFrames(30);
  app.time().SetTimeScale(0);
  // At normal speed these two seconds would have fired Late and reached Done.
  app.StepFrames(120);
  EXPECT_NEAR(X(a), 5, 1e-3f);
  EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-4f);
  EXPECT_EQ(a.CurrentStateName(), "Slide");
  EXPECT_TRUE(events.empty());
  app.time().SetTimeScale(2);
  app.StepFrames(8);  // 0.5 + 16 / 60 s
  EXPECT_EQ(events.size(), 1u);
  // 0.5 s plus 32 / 60 s is 1.03 s, past the exit time.
  app.StepFrames(8);
  EXPECT_EQ(a.CurrentStateName(), "Done");
}

TEST_F(AnimatorTest, DestroyedTargetIsSkippedAndAReplacementIsPickedUp) {
  AnimationClip clip("c", 1, true);
  clip.AddKey("Body", AnimProperty::PositionX, 0, 0)
      .AddKey("Body", AnimProperty::PositionX, 1, 10)
      .AddKey("Body/Face", AnimProperty::ScaleX, 0, 1)
      .AddKey("Body/Face", AnimProperty::ScaleX, 1, 3)
      .AddKey("", AnimProperty::PositionY, 0, 0)
      .AddKey("", AnimProperty::PositionY, 1, 4);
  AnimatorController c;
  c.AddState("S", clip);
  Animator& a = Make(c);
  GameObject& rig = a.gameObject();
  app.StepFrames(15);
  // Anything printed while the targets are gone is swallowed and not checked.
  testing::internal::CaptureStderr();
  app.Destroy(*rig.FindChild("Body"));
  app.StepFrames(15);  // the destroy lands at the end of the first of these frames
  EXPECT_EQ(rig.FindChild("Body"), nullptr);
  EXPECT_NEAR(rig.transform().localPosition().y, 2, 1e-3f);  // the other track goes on

  // The track names its target by path, so a new child called Body takes over at the clip's
  // current time: 45 frames are 0.75 s, hence 7.5. It has no Face, and that track still has
  // nothing to move.
  GameObject& body = rig.CreateChild("Body");
  app.StepFrames(15);
  testing::internal::GetCapturedStderr();
  EXPECT_NEAR(body.transform().localPosition().x, 7.5f, 1e-3f);
  EXPECT_NEAR(rig.transform().localPosition().y, 3, 1e-3f);
}

TEST_F(AnimatorTest, DeactivationReturnsToTheDefaultStateUnlessToldToKeepIt) {
  AnimatorController c;
  c.AddState("Idle", Hold("idle", 0));
  c.AddState("Open", Hold("open", 6));
  for (bool keep : {false, true}) {
    Animator& a = Make(c);
    a.keepStateOnDisable = keep;
    a.Play("Open");
    app.StepFrames(3);
    // Switched off and on with no frame between, so the choice between Open and Idle comes from
    // the switch itself, not from time passing. Idle is the default state here, being added first.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    app.StepFrame();
    EXPECT_EQ(a.CurrentStateName(), keep ? "Open" : "Idle") << "keep " << keep;
    app.DestroyImmediate(a.gameObject());
  }
}

// An animator destroyed before its first pose is not told that its children are going too.
TEST_F(AnimatorTest, ADyingAnimatorPosesNothingAndReportsNothing) {
  AnimationClip clip("Bob", 1, true);
  clip.AddKey("Body", AnimProperty::PositionY, 0, 1);
  AnimatorController c;
  c.AddState("Bob", clip);
  Animator& a = Make(c);
  // Taken while the rig is alive, because the animator reference must not be used after the
  // destroy; the Ref turns false once the object is gone.
  const Ref<GameObject> rig(&a.gameObject());
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  app.Destroy(a.gameObject());
  app.StepFrame();
  // Put back before the string stream goes out of scope, or std::cerr would be left writing to a
  // dead buffer.
  std::cerr.rdbuf(old);
  EXPECT_FALSE(rig);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace engine
