// The lifecycle of objects and components: the order of calls, births after the builder has run,
// switching off and on, and destruction deferred to the end of the frame.
#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"
#include "engine/Application.h"

namespace engine {
namespace {

using fixture::Count;
using fixture::IndexOf;
using fixture::Log;
using fixture::Recorder;

TEST(ObjectLifecycleTest, CallsComeInLifecycleOrder) {
  Log log;  // outlives the application, whose end still notifies
  Application app;
  app.Spawn("a", [&](GameObject& o) { o.AddComponent<Recorder>(log, "a").logFixedSteps = true; });
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));

  app.StepFrame();
  // No FixedUpdate yet although its logging is on: one frame of 1/60 s is shorter than a physics
  // step of 0.02 s.
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));

  // With the frame above this makes 60 frames, or one second, hence 60 updates and about 50
  // physics steps.
  app.StepFrames(59);
  EXPECT_EQ(Count(log, "a.Awake"), 1);
  EXPECT_EQ(Count(log, "a.Start"), 1);
  EXPECT_EQ(Count(log, "a.Update"), 60);
  // One physics step per 0.02 s of game time.
  EXPECT_NEAR(Count(log, "a.FixedUpdate"), 50, 1);
  EXPECT_LT(IndexOf(log, "a.Start"), IndexOf(log, "a.FixedUpdate"));
}

TEST(ObjectLifecycleTest, StartWaitsForTheFirstFrameTheComponentRuns) {
  Log log;
  Application app;
  GameObject& o = app.Spawn("a", [&](GameObject& o) { o.AddComponent<Recorder>(log, "a"); });
  // The object was born active, so Awake and OnEnable have already run; it goes inactive before
  // any frame could call Start.
  o.SetActive(false);
  app.StepFrames(3);
  EXPECT_EQ(Count(log, "a.Start"), 0);
  o.SetActive(true);
  app.StepFrame();
  EXPECT_EQ(Count(log, "a.Start"), 1);
  // Adjacent entries show that the delayed Start and the first Update fall in the same frame.
  EXPECT_EQ(IndexOf(log, "a.Start") + 1, IndexOf(log, "a.Update"));
}

TEST(ObjectLifecycleTest, BuilderRunsBeforeAnyAwake) {
  Log log;
  Application app;
  // Kept outside the builder so that the components can be checked after Spawn has returned.
  Recorder* rootRec = nullptr;
  Recorder* childRec = nullptr;
  app.Spawn("root", [&](GameObject& root) {
    rootRec = &root.AddComponent<Recorder>(log, "root");
    GameObject& child = root.CreateChild("child");
    childRec = &child.AddComponent<Recorder>(log, "child");
    app.Spawn("inner", [&](GameObject& inner) { inner.AddComponent<Recorder>(log, "inner"); });
    EXPECT_TRUE(log.empty()) << "nothing is born inside the builder";
    // Set after AddComponent but still ahead of Awake. If Awake ran inside AddComponent,
    // valueAtAwake could not be 7 and 8 below.
    rootRec->value = 7;
    childRec->value = 8;
  });
  EXPECT_EQ(rootRec->valueAtAwake, 7);
  EXPECT_EQ(childRec->valueAtAwake, 8);
  // Objects spawned inside a builder are born after the object being built.
  EXPECT_LT(IndexOf(log, "root.OnEnable"), IndexOf(log, "inner.Awake"));
}

TEST(ObjectLifecycleTest, WholeTreeAwakesBeforeAnyOnEnable) {
  Log log;
  Application app;
  app.Spawn("root", [&](GameObject& root) {
    root.AddComponent<Recorder>(log, "root");
    GameObject& child = root.CreateChild("child");
    child.AddComponent<Recorder>(log, "child");
    child.CreateChild("grandchild").AddComponent<Recorder>(log, "grandchild");
  });
  // Three components with an Awake and an OnEnable each; no frame runs, so there is no Start.
  ASSERT_EQ(log.size(), 6u);
  for (const char* label : {"root", "child", "grandchild"}) {
    // The root's OnEnable is the mark: all three Awakes, the grandchild's included, have to come
    // before it.
    EXPECT_LT(IndexOf(log, std::string(label) + ".Awake"), IndexOf(log, "root.OnEnable"));
  }
}

TEST(ObjectLifecycleTest, ComponentAddedToALiveObjectStartsAtOnce) {
  Log log;
  Application app;
  // Created without a builder, and a frame has passed, so the object is already live when the
  // component arrives.
  GameObject& o = app.CreateObject("a");
  app.StepFrame();
  o.AddComponent<Recorder>(log, "late");
  // Both calls happen within AddComponent, while Start waits for the next frame.
  EXPECT_EQ(log, (Log{"late.Awake", "late.OnEnable"}));
  app.StepFrame();
  EXPECT_EQ(log, (Log{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

// Ways of switching a running component off and on again.
struct SwitchCase {
  const char* name;
  // Each way gets the object, its parent and the component and uses what it needs, so one test
  // body serves them all.
  std::function<void(GameObject& self, GameObject& parent, Component& c)> off;
  std::function<void(GameObject& self, GameObject& parent, Component& c)> on;
};

class ObjectSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ObjectSwitchTest, DisablesThenEnablesWithoutANewAwakeOrStart) {
  Log log;
  Application app;
  GameObject& parent = app.CreateObject("parent");
  GameObject& self = parent.CreateChild("self");
  Recorder& rec = self.AddComponent<Recorder>(log, "r");
  // Gets Awake, OnEnable and Start out of the way. The log is then cleared, so any repeat of them
  // would show in the comparisons below.
  app.StepFrame();
  log.clear();

  GetParam().off(self, parent, rec);
  // Checked before any frame runs: OnDisable has to come from within the switching call itself.
  EXPECT_EQ(log, (Log{"r.OnDisable"}));
  EXPECT_FALSE(rec.IsRunning());
  app.StepFrames(3);
  EXPECT_EQ(Count(log, "r.Update"), 0);

  GetParam().on(self, parent, rec);
  app.StepFrame();
  // The exact match rules out a second Awake or Start, and the missing updates of the three frames
  // spent switched off.
  EXPECT_EQ(log, (Log{"r.OnDisable", "r.OnEnable", "r.Update"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObjectSwitchTest,
    ::testing::Values(
        SwitchCase{"Object", [](GameObject& s, GameObject&, Component&) { s.SetActive(false); },
                   [](GameObject& s, GameObject&, Component&) { s.SetActive(true); }},
        SwitchCase{"Parent", [](GameObject&, GameObject& p, Component&) { p.SetActive(false); },
                   [](GameObject&, GameObject& p, Component&) { p.SetActive(true); }},
        SwitchCase{"Component", [](GameObject&, GameObject&, Component& c) { c.SetEnabled(false); },
                   [](GameObject&, GameObject&, Component& c) { c.SetEnabled(true); }},
        SwitchCase{"MovedUnderAnInactiveParent",
                   [](GameObject& s, GameObject& p, Component&) {
                     GameObject& off = p.CreateChild("off");
                     off.SetActive(false);
                     // The object's own active flag is not touched; it stops because its new
                     // parent is inactive, and moving it back is enough to start it again.
                     s.SetParent(&off);
                   },
                   [](GameObject& s, GameObject& p, Component&) { s.SetParent(&p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectLifecycleTest, DestroyWaitsForTheEndOfTheFrame) {
  Log log;
  Application app;
  GameObject& root = app.CreateObject("root");
  GameObject& child = root.CreateChild("child");
  Recorder& rec = child.AddComponent<Recorder>(log, "c");
  Ref<GameObject> childRef(&child);
  Ref<Recorder> recRef(&rec);
  app.StepFrame();
  log.clear();

  app.Destroy(child);
  // Destroy has only marked the child: the object is still there and no callback has run.
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(child.IsDestroyRequested());
  EXPECT_TRUE(log.empty());

  app.StepFrame();
  // Guards the `end() - 2` below, which needs at least two entries.
  ASSERT_GE(log.size(), 2u);
  // Only the last two lines are compared, so an Update logged earlier in the same frame does not
  // matter.
  EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{"c.OnDisable", "c.OnDestroy"}));
  // The plain references `child` and `rec` dangle from here on; the Refs turn false instead, so
  // only they may be asked.
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  EXPECT_TRUE(root.children().empty());
  EXPECT_EQ(app.FindObject("child"), nullptr);
}

TEST(ObjectLifecycleTest, DestroyingAParentEndsTheWholeTree) {
  Log log;
  Application app;
  GameObject& root = app.CreateObject("root");
  root.CreateChild("child").AddComponent<Recorder>(log, "c");
  Ref<GameObject> rootRef(&root);
  app.DestroyImmediate(root);
  // No frame runs in this test, so the log has neither Start nor Update, and the two ending calls
  // come from DestroyImmediate itself.
  EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
  EXPECT_FALSE(rootRef);
  EXPECT_TRUE(app.roots().empty());
}

// A component whose class leaves Update or FixedUpdate as it is drops out of those calls; the
// others keep theirs, in birth order, through destructions, the list's compaction and new births.
TEST(ObjectLifecycleTest, FrameCallsSkipWhatHasNothingToDoAndKeepBirthOrder) {
  // Idle overrides neither frame call and Stepper only FixedUpdate; they sit between a and b in
  // birth order to show that the updates around them are not disturbed.
  struct Idle : Component {};
  struct Stepper : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Log log;
  Application app;
  GameObject& a = app.CreateObject("a");
  a.AddComponent<Recorder>(log, "a");
  GameObject& idle = app.CreateObject("idle");
  idle.AddComponent<Idle>();
  Stepper& stepper = app.CreateObject("stepper").AddComponent<Stepper>();
  GameObject& b = app.CreateObject("b");
  b.AddComponent<Recorder>(log, "b");
  app.CreateObject("c").AddComponent<Recorder>(log, "c");
  // Each use runs a frame of its own, which counts towards the total at the end of the test.
  const auto updatesOfOneFrame = [&] {
    log.clear();
    app.StepFrame();
    Log updates;
    for (const std::string& line : log) {
      // Drops the Start and ending lines, leaving the order of the updates alone to compare.
      if (line.ends_with(".Update")) updates.push_back(line);
    }
    return updates;
  };
  app.StepFrame();
  EXPECT_EQ(updatesOfOneFrame(), (Log{"a.Update", "b.Update", "c.Update"}));

  app.Destroy(idle);
  // Taken from the middle of the updating components, so c must close up behind a without changing
  // places.
  app.Destroy(b);
  // Both objects go at the end of this frame, so the next one is the first without them.
  app.StepFrame();
  EXPECT_EQ(updatesOfOneFrame(), (Log{"a.Update", "c.Update"}));
  // Born after the removals, d has to join behind c and not take the place b left.
  app.CreateObject("d").AddComponent<Recorder>(log, "d");
  app.StepFrame();
  EXPECT_EQ(updatesOfOneFrame(), (Log{"a.Update", "c.Update", "d.Update"}));
  // Six frames of 1/60 s: five physics steps of 0.02 s, give or take one.
  EXPECT_NEAR(stepper.steps, 5, 1);
}

}  // namespace
}  // namespace engine
