// The bounded cache behind the texture caches: which entry goes when it is full, and that every
// entry it lets go of is released exactly once.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
