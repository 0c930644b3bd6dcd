// Easing curves: exact ends, known midpoints, and no jump where a piecewise curve meets its ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

const std::vector<Ease> kAllEases = {
    Ease::Linear,   Ease::InQuad,     Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
    Ease::OutCubic, Ease::InOutCubic, Ease::InExpo,    Ease::OutExpo,   Ease::InOutExpo,
    Ease::OutBack,  Ease::InBack,     Ease::OutBounce, Ease::OutSine,   Ease::InOutSine,
};

TEST(Ease, EveryCurveIsExactAtBothEndsAndClampsOutsideThem) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    // Close to the ends the curve is close to them too: no formula that only the clamp rescues.
    EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(Evaluate(e, 1 - 1e-4f), 1.0f, 0.01f);
  }
}

struct EasePoint {
  Ease ease;
  float t;
  float expected;
};

class EaseValues : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseValues, MatchesTheCurve) {
  const EasePoint& p = GetParam();
  EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Midpoints, EaseValues,
    ::testing::Values(
        EasePoint{Ease::Linear, 0.5f, 0.5f}, EasePoint{Ease::InQuad, 0.5f, 0.25f},
        EasePoint{Ease::OutQuad, 0.5f, 0.75f}, EasePoint{Ease::OutQuad, 0.25f, 0.4375f},
        EasePoint{Ease::InOutQuad, 0.25f, 0.125f}, EasePoint{Ease::InOutQuad, 0.75f, 0.875f},
        EasePoint{Ease::InCubic, 0.5f, 0.125f}, EasePoint{Ease::OutCubic, 0.5f, 0.875f},
        EasePoint{Ease::InOutCubic, 0.25f, 0.0625f}, EasePoint{Ease::InOutCubic, 0.75f, 0.9375f},
        EasePoint{Ease::InExpo, 0.5f, 0.03125f}, EasePoint{Ease::OutExpo, 0.5f, 0.96875f},
        EasePoint{Ease::InOutExpo, 0.25f, 0.015625f}, EasePoint{Ease::InOutExpo, 0.75f, 0.984375f},
        EasePoint{Ease::OutBack, 0.5f, 1.0876975f}, EasePoint{Ease::InBack, 0.5f, -0.0876975f},
        EasePoint{Ease::OutBounce, 0.5f, 0.765625f}, EasePoint{Ease::OutBounce, 0.2f, 0.3025f},
        EasePoint{Ease::OutSine, 0.5f, 0.70710678f}, EasePoint{Ease::InOutSine, 0.25f, 0.14644661f},
        EasePoint{Ease::InOutSine, 0.5f, 0.5f}),
    [](const auto& info) {
      // Ease number and t in hundredths, e.g. E2_T50: readable names for ctest.
      return "E" + std::to_string(static_cast<int>(info.param.ease)) + "_T" +
             std::to_string(static_cast<int>(info.param.t * 100));
    });

}  // namespace
}  // namespace engine
