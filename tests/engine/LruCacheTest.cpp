// The bounded cache behind the texture caches: which entry goes when it is full (by count or by
// weight), and that every entry it lets go of is released exactly once.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/LruCache.h"

namespace {

struct Steps {
  const char* name;
  std::size_t capacity;
  // One letter per step: an upper-case letter inserts its lower-case key, a lower-case one looks
  // the key up.
  const char* steps;
  const char* released;  // keys released by the steps, in order
  const char* nextOut;   // keys still held, in the order they would be evicted
};

class LruCacheSteps : public testing::TestWithParam<Steps> {};

TEST_P(LruCacheSteps, EvictTheLeastRecentlyUsed) {
  const Steps& c = GetParam();
  std::string released;
  std::size_t held = 0;
  {
    engine::LruCache<char, char> cache(c.capacity, [&](char& v) { released += v; });
    held = cache.capacity();
    for (const char* s = c.steps; *s; ++s) {
      if (*s >= 'A' && *s <= 'Z') {
        const char key = static_cast<char>(*s - 'A' + 'a');
        EXPECT_EQ(cache.Insert(key, key), key);
      } else if (char* value = cache.Find(*s)) {
        EXPECT_EQ(*value, *s);
      }
      ASSERT_LE(cache.size(), cache.capacity());
    }
    EXPECT_EQ(released, c.released);
    // Fresh keys push out what is held, least recently used first.
    released.clear();
    for (std::size_t i = 0; i < cache.capacity(); ++i)
      cache.Insert(static_cast<char>('0' + i), '#');
    EXPECT_EQ(released.substr(0, std::string(c.nextOut).size()), c.nextOut);
    released.clear();
  }
  // What is left at the end is released too.
  EXPECT_EQ(released, std::string(held, '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LruCacheSteps,
    testing::Values(Steps{"FillsWithoutEvicting", 3, "ABC", "", "abc"},
                    Steps{"EvictsTheOldestInsert", 2, "ABC", "a", "bc"},
                    Steps{"ALookUpKeepsAnEntry", 2, "ABaC", "b", "ac"},
                    Steps{"AMissingLookUpChangesNothing", 2, "ABzC", "a", "bc"},
                    Steps{"ReinsertingReleasesTheOldValue", 2, "ABAC", "ab", "ac"},
                    Steps{"CapacityOfOne", 1, "ABbC", "ab", "c"},
                    Steps{"ZeroCapacityHoldsOne", 0, "AB", "a", "b"}),
    [](const testing::TestParamInfo<Steps>& info) { return std::string(info.param.name); });

// A cache held to a total weight: each value is its key and a weight.
struct Weighed {
  const char* name;
  std::size_t maxWeight;
  // Steps apart by spaces: "A3" inserts key a weighing 3, "a" looks a up.
  const char* steps;
  const char* released;  // keys released by the steps, in order
  std::size_t weight;    // the cache's weight after them
  const char* held;      // the keys still held, the most recently used first
};

void PrintTo(const Weighed& c, std::ostream* os) {
  *os << c.name;
}

class LruCacheWeights : public testing::TestWithParam<Weighed> {};

TEST_P(LruCacheWeights, EvictTheLeastRecentlyUsedUntilTheNewValueFits) {
  const Weighed& c = GetParam();
  using Value = std::pair<char, std::size_t>;
  std::string released;
  engine::LruCache<char, Value> cache(
      100, [&](Value& v) { released += v.first; }, [](const Value& v) { return v.second; },
      c.maxWeight);
  std::istringstream steps(c.steps);
  for (std::string step; steps >> step;) {
    const char key = static_cast<char>(std::tolower(step[0]));
    if (step.size() > 1) {
      cache.Insert(key, {key, std::stoul(step.substr(1))});
    } else {
      cache.Find(key);
    }
    if (cache.size() > 1) {
      ASSERT_LE(cache.weight(), cache.maxWeight()) << "after " << step;
    }
  }
  EXPECT_EQ(released, c.released);
  EXPECT_EQ(cache.weight(), c.weight);
  // What is held, in its order of use: a value heavier than the budget pushes it all out,
  // least recently used first.
  released.clear();
  cache.Insert('z', {'z', c.maxWeight + 1});
  const std::string held(c.held);
  EXPECT_EQ(released, std::string(held.rbegin(), held.rend()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LruCacheWeights,
    testing::Values(Weighed{"WithinTheBudget", 6, "A2 B2 C2", "", 6, "cba"},
                    Weighed{"EvictsTheOldestUntilItFits", 6, "A2 B2 C2 D5", "abc", 5, "d"},
                    Weighed{"ALookUpKeepsAnEntry", 6, "A2 B2 C2 a D2", "b", 6, "dac"},
                    Weighed{"OneHeavierThanTheBudgetIsKeptAlone", 4, "A2 B9", "a", 9, "b"},
                    Weighed{"TheHeavyOneGoesForTheNext", 4, "A2 B9 C1", "ab", 1, "c"},
                    Weighed{"ReinsertingWeighsOnlyTheNewValue", 6, "A2 B2 A4", "a", 6, "ab"},
                    Weighed{"AHeavierReinsertPushesOthersOut", 6, "A2 B2 A4 A5", "aab", 5, "a"},
                    Weighed{"WeightlessValuesCountOnlyByNumber", 1, "A0 B0 C0", "", 0, "cba"}),
    [](const testing::TestParamInfo<Weighed>& info) { return std::string(info.param.name); });

}  // namespace
