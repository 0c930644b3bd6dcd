// The canvas scale factor: width, height or a logarithmic blend of both, or the largest that fits
// the reference screen inside the safe area.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

struct ScaleCase {
  int width;
  int height;
  float match;
  float expected;
};

TEST(Canvas, ScaleFactorBlendsWidthAndHeightLogarithmically) {
  const float w = 1080.0f / 640, h = 2340.0f / 1136;
  const ScaleCase cases[] = {
      {640, 1136, 0.5f, 1},
      {1080, 2340, 0, w},
      {1080, 2340, 1, h},
      {1080, 2340, 0.5f, std::sqrt(w * h)},
      {1080, 2340, 0.25f, std::pow(w, 0.75f) * std::pow(h, 0.25f)},
      // Twice as wide and half as tall: the geometric mean stays 1 (a plain average gives 1.25).
      {1280, 568, 0.5f, 1},
      {1280, 1136, 0.5f, std::sqrt(2.0f)},
      // Out of range blends clamp; an empty screen does not divide by zero.
      {1080, 2340, 3, h},
      {0, 0, 0.5f, 1},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " match " << c.match);
    Application app(uitest::OnScreen(c.width, c.height));
    Canvas* canvas = nullptr;
    app.Spawn("canvas", [&](GameObject& o) {
      canvas = &o.AddComponent<Canvas>();
      canvas->matchWidthOrHeight = c.match;
    });
    EXPECT_NEAR(c.expected, canvas->ScaleFactor(), 1e-5f);
  }
}

TEST(Canvas, ScaleFactorUsesTheReferenceResolution) {
  Application app;
  Canvas* canvas = nullptr;
  app.Spawn("canvas", [&](GameObject& o) {
    canvas = &o.AddComponent<Canvas>();
    canvas->referenceResolution = {320, 568};
  });
  EXPECT_NEAR(2, canvas->ScaleFactor(), 1e-5f);
}

TEST(Canvas, FittingTheSafeAreaTakesTheTighterSide) {
  struct FitCase {
    int width, height;
    Rect safe;
    float expected;
  };
  const FitCase cases[] = {
      {640, 1136, {0, 0, 640, 1136}, 1},
      {1080, 2340, {0, 80, 1080, 2200}, 1080.0f / 640},  // tall: the width decides
      {1536, 2048, {0, 0, 1536, 2048}, 2048.0f / 1136},  // wide: the height decides
      {1080, 1920, {0, 0, 1080, 1000}, 1000.0f / 1136},  // a short safe area decides
      {1080, 1920, {0, 0, 0, 0}, std::sqrt(1080.0f / 640 * 1920.0f / 1136)},  // none: the blend
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    AppOptions options = uitest::OnScreen(c.width, c.height);
    options.screen.safeArea = c.safe;
    Application app(options);
    Canvas* canvas = nullptr;
    app.Spawn("canvas", [&](GameObject& o) {
      canvas = &o.AddComponent<Canvas>();
      canvas->fitInSafeArea = true;
    });
    const float scale = canvas->ScaleFactor();
    EXPECT_NEAR(c.expected, scale, 1e-5f);
    if (c.safe.width > 0) {
      EXPECT_LE(640 * scale, c.safe.width + 1e-3f);
      EXPECT_LE(1136 * scale, c.safe.height + 1e-3f);
    }
  }
}

}  // namespace
}  // namespace engine
