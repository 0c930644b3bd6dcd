// The observable value: current value first, change-only notification, TakeWhile, and
// subscriptions that end by hand, with their holder, or with a scene object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/Observable.h"

namespace engine {
namespace {

// Feeds values into an ObservableInt and compares what subscriber lambdas collected with the
// expected sequence. Subscribe calls the lambda at once with the current value, and a plain
// SetValue calls it before returning, so the checks need no frame step in between. The returned
// Subscription can end delivery by Dispose or be tied to a scene object. Object destruction and
// class-level state depend on an Application, which the last tests create.
TEST(ObservableTest, SubscribeGetsCurrentValueThenEachChange) {
  ObservableInt prop(3);
  std::vector<int> seen;
  prop.Subscribe([&](int v) { seen.push_back(v); });
  // The comparison is with the value held just before, not with values seen earlier: the first 3
  // and the second 4 are dropped, but the closing 3 follows 5 and is told again.
  for (int v : {3, 4, 4, 5, 3}) prop.SetValue(v);
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 3}));
  EXPECT_EQ(prop.Value(), 3);
}

TEST(ObservableTest, SubscribersAreToldInSubscriptionOrder) {
  ObservableInt prop(0);
  std::vector<int> order;
  prop.Subscribe([&](int v) { order.push_back(10 + v); });
  prop.Subscribe([&](int v) { order.push_back(20 + v); });
  prop.SetValue(1);
  EXPECT_EQ(order, (std::vector<int>{10, 20, 11, 21}));
}

struct TakeWhileCase {
  int initial;
  std::vector<int> changes;
  std::vector<int> forwarded;
};

class ObservableTakeWhileTest : public testing::TestWithParam<TakeWhileCase> {};

TEST_P(ObservableTakeWhileTest, ForwardsUntilTheFirstFailingValue) {
  const TakeWhileCase& c = GetParam();
  ObservableInt prop(c.initial);
  std::vector<int> seen;
  Subscription sub =
      prop.TakeWhile([](int v) { return v < 3; }).Subscribe([&](int v) { seen.push_back(v); });
  for (int v : c.changes) prop.SetValue(v);
  EXPECT_EQ(seen, c.forwarded);
  // The subscription ends on the first failing value and stays ended, so for {1, 3, 1, 2} one 3 is
  // enough although the last values pass.
  const bool failed = c.initial >= 3 ||
                      std::any_of(c.changes.begin(), c.changes.end(), [](int v) { return v >= 3; });
  EXPECT_EQ(sub.IsDisposed(), failed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObservableTakeWhileTest,
    testing::Values(TakeWhileCase{0, {1, 2}, {0, 1, 2}},
                    // Ended for good: a later passing value is not forwarded either.
                    TakeWhileCase{0, {1, 3, 1, 2}, {0, 1}},
                    // The current value already fails: nothing at all.
                    TakeWhileCase{5, {1, 2}, {}}));

TEST(ObservableTest, ChainedTakeWhileNeedsEveryCondition) {
  ObservableInt prop(2);
  std::vector<int> seen;
  prop.TakeWhile([](int v) { return v > 0; })
      .TakeWhile([](int v) { return v % 2 == 0; })
      .Subscribe([&](int v) { seen.push_back(v); });
  for (int v : {4, 6, 7, 8}) prop.SetValue(v);
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));
}

TEST(ObservableTest, DisposeIsIdempotentAndSafeAfterTheHolderIsGone) {
  auto prop = std::make_unique<ObservableInt>(0);
  int calls = 0;
  Subscription sub = prop->Subscribe([&](int) { ++calls; });
  // Copies share one state, so disposing the copy must show through `sub` as well.
  Subscription copy = sub;
  copy.Dispose();
  EXPECT_TRUE(sub.IsDisposed());
  prop->SetValue(1);
  EXPECT_EQ(calls, 1);

  Subscription other = prop->Subscribe([&](int) { ++calls; });
  // The handle outlives the observable here, so Dispose must cope with a holder that is already
  // destroyed.
  prop.reset();
  other.Dispose();
  other.Dispose();
  EXPECT_TRUE(other.IsDisposed());
  EXPECT_TRUE(Subscription().IsDisposed());
}

TEST(ObservableTest, DroppedHandleKeepsTheSubscriptionRunning) {
  ObservableInt prop(0);
  int last = -1;
  {
    prop.Subscribe([&](int v) { last = v; });
  }
  prop.SetValue(7);
  EXPECT_EQ(last, 7);
}

TEST(ObservableTest, DisposingDuringANotificationIsSafe) {
  ObservableInt prop(0);
  std::vector<int> first, second;
  // Both handles exist before the lambda that captures them. The call with 0 comes while Subscribe
  // is still running and `a` is unassigned, hence the guard on 1.
  Subscription a, b;
  // `a` ends itself and `b`, which has not been told yet, at the first change.
  a = prop.Subscribe([&](int v) {
    first.push_back(v);
    if (v == 1) {
      a.Dispose();
      b.Dispose();
    }
  });
  b = prop.Subscribe([&](int v) { second.push_back(v); });
  prop.SetValue(1);
  prop.SetValue(2);
  EXPECT_EQ(first, (std::vector<int>{0, 1}));
  EXPECT_EQ(second, (std::vector<int>{0}));
}

TEST(ObservableTest, SetValueInsideANotificationReachesEveryoneInOrder) {
  ObservableInt prop(0);
  std::vector<int> clamper, watcher;
  prop.Subscribe([&](int v) {
    clamper.push_back(v);
    // The nested change must wait until the watcher has been told 15; delivered at once, it would
    // leave the watcher with a stale last value. Setting 10 does not recurse further, as 10 > 10
    // is false.
    if (v > 10) prop.SetValue(10);
  });
  prop.Subscribe([&](int v) { watcher.push_back(v); });
  prop.SetValue(15);
  EXPECT_EQ(prop.Value(), 10);
  EXPECT_EQ(clamper, (std::vector<int>{0, 15, 10}));
  EXPECT_EQ(watcher, (std::vector<int>{0, 15, 10}));
}

TEST(ObservableTest, HolderDestroyedByItsSubscriberIsSafe) {
  auto prop = std::make_unique<ObservableInt>(0);
  int later = 0;
  prop->Subscribe([&](int v) {
    if (v == 1) prop.reset();
  });
  prop->Subscribe([&](int) { ++later; });
  prop->SetValue(1);
  EXPECT_EQ(prop, nullptr);
  // One call came from subscribing with 0, the other from the change to 1, which still reaches
  // this subscriber after the one before it destroyed the observable.
  EXPECT_EQ(later, 2);
}

class Listener : public Component {};

TEST(ObservableTest, AddToEndsTheSubscriptionWithTheObject) {
  Application app;
  ObservableInt prop(0);
  int calls = 0;
  GameObject& holder = app.CreateObject("holder");
  Subscription sub = prop.Subscribe([&](int) { ++calls; });
  sub.AddTo(holder);
  prop.SetValue(1);
  app.Destroy(holder);
  prop.SetValue(2);  // destruction waits for the end of the frame
  EXPECT_EQ(calls, 3);
  app.StepFrame();
  EXPECT_TRUE(sub.IsDisposed());
  prop.SetValue(3);
  EXPECT_EQ(calls, 3);
}

TEST(ObservableTest, AddToEndsTheSubscriptionOfANeverActiveObject) {
  Application app;
  ObservableInt prop(0);
  Subscription sub;
  GameObject& holder = app.Spawn("holder", [&](GameObject& o) {
    o.SetActive(false);
    o.AddComponent<Listener>();
    sub = prop.Subscribe([](int) {});
    sub.AddTo(o);
  });
  app.DestroyImmediate(holder);
  EXPECT_TRUE(sub.IsDisposed());
}

TEST(ObservableTest, ClassLevelHolderStartsFreshInANewApplication) {
  // Static, so the holder outlives both applications and the fresh value cannot come from
  // constructing it again.
  static ClassLevel<ObservableInt> counter;
  int calls = 0;
  {
    Application first;
    counter->SetValue(5);
    counter->Subscribe([&](int) { ++calls; });
  }
  Application second;
  EXPECT_EQ(counter->Value(), 0);
  counter->SetValue(9);
  // The single call was for 5 at subscribing; 9 does not reach a subscriber from the first
  // application.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
