// The seeded generator: float ranges include both bounds, int ranges exclude the upper one and
// are uniform, and a seed always gives the same sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Application.h"
#include "engine/Random.h"

namespace engine {
namespace {

// Checks the seeded generator in two ways: statistically, by drawing thousands of values and
// testing bounds, mean and counts, and exactly, by comparing sequences. The seeds are fixed, so
// the draws repeat and the tolerances cannot fail by chance from one run to the next. Draw feeds
// the sequence comparisons with raw bits, while the last test pins values that have also passed
// through Range.
TEST(RandomTest, UnitMappingReachesBothEnds) {
  EXPECT_EQ(Random::UnitFromBits(0), 0.0f);
  EXPECT_EQ(Random::UnitFromBits(UINT32_MAX), 1.0f);
  EXPECT_NEAR(Random::UnitFromBits(1u << 31), 0.5f, 1e-6f);
}

struct FloatCase {
  float a, b;
};

class RandomFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(RandomFloatTest, StaysInsideAndSpreadsOverTheRange) {
  const auto [a, b] = GetParam();
  // The pair may come reversed, as in {5, 2}, so the bounds are sorted for the checks while Range
  // gets them as given.
  const float lo = std::min(a, b), hi = std::max(a, b);
  Random random(7);
  float least = hi, most = lo;
  double sum = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Range(a, b);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    least = std::min(least, v);
    most = std::max(most, v);
    sum += v;
  }
  const double span = double{hi} - lo;
  EXPECT_NEAR(sum / kDraws, (double{lo} + hi) / 2, 0.02 * span);
  // For {-3, 7} the extremes must come within 0.01 of the bounds. For the one-step range 0.001 of
  // the span is less than the step, so both bounds must have been drawn.
  EXPECT_LE(least - lo, 0.001 * span);
  EXPECT_LE(hi - most, 0.001 * span);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatTest,
                         ::testing::Values(FloatCase{0, 1}, FloatCase{-3, 7}, FloatCase{0.1f, 0.7f},
                                           FloatCase{5, 2},
                                           // One float step wide: both bounds must come out.
                                           FloatCase{1, std::nextafter(1.0f, 2.0f)}));

struct IntCase {
  int min, max;
};

class RandomIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(RandomIntTest, NeverReturnsTheUpperBoundAndIsUniform) {
  const auto [min, max] = GetParam();
  Random random(11);
  const int n = max - min;
  const int perValue = 5000;
  std::vector<int> counts(n, 0);
  for (int i = 0; i < n * perValue; ++i) {
    const int v = random.Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LT(v, max);
    ++counts[v - min];
  }
  for (int k = 0; k < n; ++k) {
    // Each value is expected 5000 times, give or take 300.
    EXPECT_NEAR(counts[k], perValue, perValue * 0.06) << "value " << min + k;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntTest,
                         ::testing::Values(IntCase{0, 1}, IntCase{0, 2}, IntCase{0, 3},
                                           IntCase{0, 10}, IntCase{-3, 4}));

TEST(RandomTest, EmptyAndExtremeIntRanges) {
  Random random(3);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  // INT_MAX - INT_MIN does not fit in an int, so this range breaks a width computed in int.
  for (int i = 0; i < 100; ++i) EXPECT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

std::vector<std::uint32_t> Draw(Random& random, int count) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(random.NextBits());
  return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
  Random a(42), b(42), other(43);
  const auto first = Draw(a, 50);
  EXPECT_EQ(first, Draw(b, 50));
  EXPECT_NE(first, Draw(other, 50));
  // `a` is 50 draws on by now; reseeding must take it back to the start.
  a.Seed(42);
  EXPECT_EQ(Draw(a, 50), first);
  EXPECT_EQ(a.SeedValue(), 42u);

  AppOptions options;
  options.seed = 42;
  Application app(options);
  // Also requires that building the Application draws nothing from its generator.
  EXPECT_EQ(Draw(app.random(), 50), first);
}

TEST(RandomTest, SequenceOfASeedNeverChanges) {
  // Scripted runs replay from a seed: changing the generator or its mapping breaks them all.
  Random random(2024);
  std::vector<int> rolls;
  for (int i = 0; i < 8; ++i) rolls.push_back(random.Range(0, 100));
  EXPECT_EQ(rolls, (std::vector<int>{78, 96, 42, 60, 90, 18, 6, 55}));
}

}  // namespace
}  // namespace engine
