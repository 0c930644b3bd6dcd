// Multicast events: subscription order, and subscribers that come and go during a raise.
#include <gtest/gtest.h>

#include <string>

#include "engine/Event.h"

namespace engine {
namespace {

TEST(EventTest, CallsSubscribersInSubscriptionOrderWithTheArguments) {
  Event<int, const std::string&> event;
  std::string calls;
  event.Subscribe([&](int n, const std::string& s) { calls += "a" + std::to_string(n) + s; });
  event.Subscribe([&](int n, const std::string& s) { calls += "b" + std::to_string(n) + s; });
  event.Raise(1, "x");
  EXPECT_EQ(calls, "a1xb1x");
}

// B unsubscribes one of A, B, C during the first raise.
struct UnsubscribeCase {
  const char* name;
  int target;  // 0 = A, 1 = B, 2 = C
  // The calls expected from the raise in which B unsubscribes, then from the one after it.
  std::string firstRaise;
  std::string secondRaise;
};

class EventUnsubscribeTest : public ::testing::TestWithParam<UnsubscribeCase> {};

TEST_P(EventUnsubscribeTest, TakesEffectAtOnceAndIsSafe) {
  const UnsubscribeCase& c = GetParam();
  Event<> event;
  std::string calls;
  // Filled in after the lambdas are made; B captures the array by reference and reads it only when
  // raised.
  SubscriptionId ids[3];
  bool done = false;
  ids[0] = event.Subscribe([&] { calls += "A"; });
  ids[1] = event.Subscribe([&] {
    calls += "B";
    // Removing C here, before its turn, must keep it out of this very raise, giving "AB". Removing
    // A comes too late for the first raise, which still gives "ABC".
    if (!done) event.Unsubscribe(ids[c.target]);
    done = true;
  });
  ids[2] = event.Subscribe([&] { calls += "C"; });

  event.Raise();
  EXPECT_EQ(calls, c.firstRaise);
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, c.secondRaise);
  EXPECT_EQ(event.SubscriberCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Targets, EventUnsubscribeTest,
                         ::testing::Values(UnsubscribeCase{"Self", 1, "ABC", "AC"},
                                           UnsubscribeCase{"Later", 2, "AB", "AB"},
                                           UnsubscribeCase{"Earlier", 0, "ABC", "BC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventTest, SubscriberAddedDuringARaiseWaitsForTheNext) {
  Event<> event;
  std::string calls;
  bool added = false;
  event.Subscribe([&] {
    calls += "A";
    // The flag limits this to one new subscriber; without it the second raise would add another.
    if (!added) event.Subscribe([&] { calls += "N"; });
    added = true;
  });
  event.Raise();
  EXPECT_EQ(calls, "A");
  event.Raise();
  // The first raise gave "A" and the second adds "AN".
  EXPECT_EQ(calls, "AAN");
}

TEST(EventTest, NestedRaiseWithAnUnsubscribeKeepsTheOuterRaiseIntact) {
  Event<int> event;
  std::string calls;
  // Declared ahead of the lambda, which needs the id that Subscribe returns only once the lambda
  // exists.
  SubscriptionId a = 0;
  a = event.Subscribe([&](int depth) {
    calls += "a" + std::to_string(depth);
    if (depth == 0) {
      event.Unsubscribe(a);
      event.Raise(1);
    }
  });
  event.Subscribe([&](int depth) { calls += "b" + std::to_string(depth); });
  event.Subscribe([&](int depth) { calls += "c" + std::to_string(depth); });
  event.Raise(0);
  // The handler a logs a0, removes itself and raises again: b1 and c1 run without it. The outer
  // raise then goes on with b0 and c0, neither skipped nor repeated.
  EXPECT_EQ(calls, "a0b1c1b0c0");
}

TEST(EventTest, UnknownOrRepeatedUnsubscribeIsIgnored) {
  Event<> event;
  int calls = 0;
  const SubscriptionId id = event.Subscribe([&] { ++calls; });
  // An id that this event has not handed out.
  event.Unsubscribe(id + 100);
  event.Unsubscribe(id);
  event.Unsubscribe(id);
  event.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(event.HasSubscribers());
}

}  // namespace
}  // namespace engine
