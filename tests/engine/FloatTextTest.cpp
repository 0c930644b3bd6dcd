// The portable number reader against a table of texts and, where the standard library has it,
// against std::from_chars itself: the SVG size parsing must read the same on every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "engine/FloatText.h"

namespace {

struct FloatCase {
  const char* text;
  bool parses;
  float value;
  std::size_t length;
};

const FloatCase kCases[] = {
    {"640", true, 640, 3},
    {"12.5px", true, 12.5f, 4},
    {"-3.25e2mm", true, -325, 7},
    {".5", true, 0.5f, 2},
    {"5.", true, 5, 2},
    {"1e", true, 1, 1},  // an 'e' without digits is not part of the number
    {"1e+", true, 1, 1},
    {"2E-1", true, 0.2f, 4},
    {"0.1", true, 0.1f, 3},  // rounded as the compiler rounds the literal
    {"1.0000001", true, 1.0000001f, 9},
    {"0e-9999", true, 0, 7},
    {"1e-40", true, 1e-40f, 5},  // subnormal, still a value
    {"007", true, 7, 3},
    {"1.2.3", true, 1.2f, 3},
    {"", false, 0, 0},
    {"+1", false, 0, 0},  // from_chars takes no '+'
    {" 1", false, 0, 0},
    {"-", false, 0, 0},
    {".", false, 0, 0},
    {"e5", false, 0, 0},
    {"px", false, 0, 0},
    {"0x10", true, 0, 1},  // no hexadecimal: the 0 alone
    {"1e39", false, 0, 0},
    {"1e-60", false, 0, 0},
    {"-1e39", false, 0, 0},
};

TEST(FloatTextTest, ReadsTheTable) {
  for (const FloatCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto number = engine::ParseFloatPrefix(c.text);
    ASSERT_EQ(number.has_value(), c.parses);
    if (!number) continue;
    EXPECT_EQ(number->value, c.value);
    EXPECT_EQ(number->length, c.length);
  }
}

TEST(FloatTextTest, ReadsInfinityAndNotANumberAsFromCharsDoes) {
  const auto inf = engine::ParseFloatPrefix("-Infinity!");
  ASSERT_TRUE(inf);
  EXPECT_TRUE(std::isinf(inf->value) && inf->value < 0);
  EXPECT_EQ(inf->length, 9u);
  const auto inf3 = engine::ParseFloatPrefix("infx");
  ASSERT_TRUE(inf3);
  EXPECT_EQ(inf3->length, 3u);
  const auto nan = engine::ParseFloatPrefix("nan(abc)1");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->value));
  EXPECT_EQ(nan->length, 8u);
  const auto open = engine::ParseFloatPrefix("nan(ab");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->length, 3u);
}

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
// Where std::from_chars reads floats, both agree on every text built from number characters.
TEST(FloatTextTest, AgreesWithFromChars) {
  const char kAlphabet[] = {'0', '1', '9', '.', 'e', '-', '+', 'x', '5'};
  std::string text;
  int compared = 0;
  for (int code = 0; code < 9 * 9 * 9 * 9 * 9; ++code) {
    text.clear();
    for (int c = code; text.size() < 5; c /= 9) text.push_back(kAlphabet[c % 9]);
    float expected = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto number = engine::ParseFloatPrefix(text);
    SCOPED_TRACE(text);
    ASSERT_EQ(number.has_value(), ec == std::errc{});
    if (!number) continue;
    ASSERT_EQ(number->value, expected);
    ASSERT_EQ(number->length, static_cast<std::size_t>(end - text.data()));
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}
#endif

}  // namespace
