// Relative luminance and contrast ratio against the WCAG 2 reference values.
#include <gtest/gtest.h>

#include "engine/Math.h"

namespace engine {
namespace {

TEST(ColorContrastTest, MatchesTheReferenceRatios) {
  struct Case {
    Color a, b;
    float ratio;
  };
  const Case cases[] = {
      {Color::Black(), Color::White(), 21.0f},       {Color::White(), Color::White(), 1.0f},
      {Color::Hex(0x777777), Color::White(), 4.48f},  // the classic grey just short of 4.5
      {Color::Hex(0x767676), Color::White(), 4.54f},  // and the one just past it
      {Color::White(), Color::Hex(0x0000ff), 8.59f}, {Color::Hex(0xff0000), Color::Black(), 5.25f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
    EXPECT_FLOAT_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a)) << "order free";
  }
  EXPECT_FLOAT_EQ(RelativeLuminance(Color::Hex(0xffffff, 0)), 1.0f) << "alpha ignored";
}

}  // namespace
}  // namespace engine
