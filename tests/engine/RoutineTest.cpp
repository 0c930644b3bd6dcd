// Timed routines: when each kind of wait resumes under a time scale, and how routines end with
// their object or by StopAllRoutines.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Application.h"
#include "engine/Routine.h"

namespace engine {
namespace {

// Runs small coroutines on a Host component and steps the Application frame by frame to see when
// they resume or stop. StartRoutine runs a body up to its first wait; later parts run inside the
// frame steps. The coroutines report through references to test locals: CountFrames leaves one
// tick for the start plus one for each frame in which it resumed, so a count that stands still
// shows a stopped routine.
class Host : public Component {};

// `wait` is taken by value because callers pass temporaries: the coroutine frame keeps its own
// copy across the suspension. The references are not copied, so `app` and `resumedFrame` must
// outlive the routine.
Routine WaitThenMark(WaitRequest wait, Application& app, long& resumedFrame) {
  switch (wait.kind) {
    case WaitKind::GameSeconds:
      co_await WaitSeconds{wait.seconds};
      break;
    case WaitKind::RealSeconds:
      co_await WaitRealSeconds{wait.seconds};
      break;
    default:
      co_await NextFrame{};
  }
  resumedFrame = app.time().frameCount();
}

Routine CountFrames(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

struct WaitCase {
  const char* name;
  WaitRequest wait;
  float timeScale;
  // Half a second at scale 1 takes 30 frames, so a frame is 1/60 s; scale 2 halves the game-time
  // wait to 15 frames and leaves the real-time one at 30.
  long resumesInFrame;
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  Application app;
  app.time().SetTimeScale(c.timeScale);
  Host& host = app.CreateObject("host").AddComponent<Host>();
  long resumed = -1;
  host.StartRoutine(WaitThenMark(c.wait, app, resumed));
  app.StepFrames(c.resumesInFrame - 1);
  EXPECT_EQ(resumed, -1);
  app.StepFrame();
  EXPECT_EQ(resumed, c.resumesInFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(WaitCase{"NextFrame", {WaitKind::NextFrame, 0}, 1, 1},
                      WaitCase{"GameSeconds", {WaitKind::GameSeconds, 0.5f}, 1, 30},
                      WaitCase{"GameSecondsFast", {WaitKind::GameSeconds, 0.5f}, 2, 15},
                      WaitCase{"GameSecondsSlow", {WaitKind::GameSeconds, 0.5f}, 0.5f, 60},
                      WaitCase{"RealSecondsFast", {WaitKind::RealSeconds, 0.5f}, 2, 30},
                      WaitCase{"RealSecondsPaused", {WaitKind::RealSeconds, 0.5f}, 0, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineTest, PausedTimeHoldsAGameTimeWait) {
  Application app;
  Host& host = app.CreateObject("host").AddComponent<Host>();
  long resumed = -1;
  host.StartRoutine(WaitThenMark({WaitKind::GameSeconds, 0.5f}, app, resumed));
  app.StepFrames(15);
  app.time().SetTimeScale(0);
  app.StepFrames(600);
  EXPECT_EQ(resumed, -1);
  app.time().SetTimeScale(1);
  app.StepFrames(15);
  // The first 15 frames use up 0.25 s, the 600 paused ones nothing, and the last 15 the rest: 15 +
  // 600 + 15 = 630.
  EXPECT_EQ(resumed, 630);
}

TEST(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  Application app;
  Host& host = app.CreateObject("host").AddComponent<Host>();
  int ticks = 0;
  host.StartRoutine(CountFrames(ticks));
  EXPECT_EQ(ticks, 1);
  app.StepFrames(3);
  EXPECT_EQ(ticks, 4);
}

// Ways a routine's object stops it; `off` runs between frames.
struct EndCase {
  const char* name;
  std::function<void(GameObject&)> off;
  // One tick from the start and one from the frame before `off` runs; a higher number means the
  // routine got further steps afterwards.
  int finalTicks = 2;
};

class RoutineEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoutineEndTest, RoutineEndsForGood) {
  Application app;
  GameObject& parent = app.CreateObject("parent");
  GameObject& object = parent.CreateChild("object");
  int ticks = 0;
  object.AddComponent<Host>().StartRoutine(CountFrames(ticks));
  app.StepFrame();
  ASSERT_EQ(ticks, 2);
  Ref<GameObject> objectRef(&object);
  GetParam().off(object);
  app.StepFrames(3);
  // Switching things back on shows that the routine ended and was not just held. The reference is
  // tested first because in the Destroyed case the object is gone by now.
  if (objectRef) objectRef->SetActive(true);
  parent.SetActive(true);
  app.StepFrames(3);
  EXPECT_EQ(ticks, GetParam().finalTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEndTest,
    ::testing::Values(EndCase{"Deactivated", [](GameObject& o) { o.SetActive(false); }},
                      EndCase{"ParentDeactivated",
                              [](GameObject& o) { o.parent()->SetActive(false); }},
                      // Back on before the routine step could see it was off.
                      EndCase{"DeactivatedAndReactivatedAtOnce",
                              [](GameObject& o) {
                                o.SetActive(false);
                                o.SetActive(true);
                              }},
                      // The object lives to the end of the frame, routine step included.
                      EndCase{"Destroyed", [](GameObject& o) { o.app().Destroy(o); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineTest, DisabledComponentKeepsItsRoutines) {
  Application app;
  Host& host = app.CreateObject("host").AddComponent<Host>();
  int ticks = 0;
  host.StartRoutine(CountFrames(ticks));
  host.SetEnabled(false);
  app.StepFrames(2);
  // Disabling the component, unlike deactivating its object, stops nothing: one tick at the start
  // and two from the frames.
  EXPECT_EQ(ticks, 3);
}

Routine StopAll(Component& owner, int& steps, bool waitFirst) {
  ++steps;
  if (waitFirst) co_await NextFrame{};
  // The running body is not cut off here; it goes on to the next co_await and is not resumed from
  // there, so the second increment is not reached.
  owner.StopAllRoutines();
  co_await NextFrame{};
  ++steps;
}

TEST(RoutineTest, StopAllRoutinesFromInsideARoutine) {
  for (bool waitFirst : {false, true}) {
    SCOPED_TRACE(waitFirst ? "after a wait" : "before the first wait");
    Application app;
    Host& host = app.CreateObject("host").AddComponent<Host>();
    Host& other = app.CreateObject("other").AddComponent<Host>();
    int steps = 0, sibling = 0, elsewhere = 0;
    host.StartRoutine(CountFrames(sibling));
    host.StartRoutine(StopAll(host, steps, waitFirst));
    other.StartRoutine(CountFrames(elsewhere));
    app.StepFrames(4);
    EXPECT_EQ(steps, 1) << "the stopping routine ends at its next wait";
    // With the wait, the sibling, started earlier, ticks in the first frame before it is stopped;
    // without the wait, it is stopped before a frame has run.
    EXPECT_EQ(sibling, waitFirst ? 2 : 1);
    EXPECT_EQ(elsewhere, 5) << "another component's routines go on";
  }
}

TEST(RoutineTest, StopRoutineEndsThatRoutineAloneAndItsIdThenReadsStopped) {
  Application app;
  Host& host = app.CreateObject("host").AddComponent<Host>();
  int stopped = 0, kept = 0;
  const RoutineId first = host.StartRoutine(CountFrames(stopped));
  const RoutineId second = host.StartRoutine(CountFrames(kept));
  EXPECT_NE(first, second);
  EXPECT_TRUE(app.IsRoutineRunning(first));
  app.StepFrames(2);
  host.StopRoutine(first);
  EXPECT_FALSE(app.IsRoutineRunning(first));
  EXPECT_TRUE(app.IsRoutineRunning(second));
  app.StepFrames(2);
  // The start plus two frames before the stop; the kept routine runs for all four frames, so 5.
  EXPECT_EQ(stopped, 3);
  EXPECT_EQ(kept, 5);
  host.StopRoutine(0);  // the id of no routine
  EXPECT_FALSE(app.IsRoutineRunning(0));
}

}  // namespace
}  // namespace engine
