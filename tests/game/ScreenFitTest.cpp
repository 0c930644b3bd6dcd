// Fitting the view to the device: the camera's size from the screen's aspect, the safe-area
// panel's anchors, and the sinking button face.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "play/CameraSizeFit.h"
#include "screens/CustomButton.h"
#include "screens/SafeArea.h"

namespace game::testing {
namespace {

// Options for an application on a w by h pixel screen. The safe rect uses the same pixels, with y
// measured from the bottom edge, and the language is fixed so that setup does not vary between
// cases.
engine::AppOptions OnScreen(int w, int h, engine::Rect safe) {
  engine::AppOptions options;
  options.language = "en";
  options.screen = {w, h, safe};
  return options;
}

TEST(ScreenFitTest, CameraSizeFollowsTheAspect) {
  using Base = CameraSizeFit::BaseType;
  using Kind = CameraSizeFit::CameraType;
  struct Case {
    int w, h;
    Base base;
    Kind kind;
    float size;
  };
  // The width-fitted Main sizes follow 5 * (h / w) / (1136 / 640). For 1080x2340 that is 5 *
  // 2.1667 / 1.775 = 6.1033. Both expects the larger of this and 5: 1536x2048 gives 3.7559 by
  // width, so 5 stands.
  const Case cases[] = {
      {1080, 1920, Base::Both, Kind::Main, 5.008f},   // a little taller: width kept
      {1080, 2340, Base::Both, Kind::Main, 6.1033f},  // much taller
      {1536, 2048, Base::Both, Kind::Main, 5.0f},     // wider: height kept
      {1536, 2048, Base::Width, Kind::Main, 3.7559f},
      {1536, 2048, Base::Width, Kind::Static, 4.507f},
      {1080, 2340, Base::Height, Kind::Main, 5.0f},
      {640, 1136, Base::Both, Kind::Static, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    // The screen is fixed at construction, so each case needs its own application; camera points
    // into it and is valid for this pass only.
    engine::Application app(OnScreen(c.w, c.h, {0, 0, float(c.w), float(c.h)}));
    engine::Camera* camera = nullptr;
    app.Spawn("Camera", [&](engine::GameObject& o) {
      camera = &o.AddComponent<engine::Camera>();
      auto& fit = o.AddComponent<CameraSizeFit>();
      fit._camera = camera;
      fit._baseType = c.base;
      fit._cameraType = c.kind;
    });
    // No frame is stepped first: the fit must be done when Spawn returns, using the fields set in
    // the callback. The tolerance covers the rounded table values, such as 5.00783 written as
    // 5.008.
    EXPECT_NEAR(camera->orthographicSize, c.size, 0.001f);
  }
}

TEST(ScreenFitTest, SafeAreaAnchorsThePanelToTheSafeRectangle) {
  struct Case {
    engine::Rect safe;
    engine::Vec2 min, max;
  };
  // Anchors are fractions of the screen: 54 / 1080 = 0.05 and (54 + 972) / 1080 = 0.95. The second
  // case ends at 102 + 2148 = 2250, leaving 90 pixels at the top. The float literals matter, as
  // 102 / 2340 in integers would be 0.
  const Case cases[] = {
      {{0, 0, 1080, 2340}, {0, 0}, {1, 1}},
      {{0, 102, 1080, 2148}, {0, 102.0f / 2340}, {1, 2250.0f / 2340}},
      {{54, 0, 972, 2340}, {0.05f, 0}, {0.95f, 1}},
  };
  for (const Case& c : cases) {
    engine::Application app(OnScreen(1080, 2340, c.safe));
    engine::RectTransform* rect = nullptr;
    app.Spawn("Canvas", [&](engine::GameObject& o) {
      o.AddComponent<engine::Canvas>();
      engine::GameObject& panel = o.CreateChild("Panel");
      rect = &panel.AddComponent<engine::RectTransform>();
      panel.AddComponent<SafeArea>().panel = rect;
    });
    EXPECT_NEAR(rect->anchorMin().x, c.min.x, 1e-5);
    EXPECT_NEAR(rect->anchorMin().y, c.min.y, 1e-5);
    EXPECT_NEAR(rect->anchorMax().x, c.max.x, 1e-5);
    EXPECT_NEAR(rect->anchorMax().y, c.max.y, 1e-5);
  }
}

TEST(ScreenFitTest, ACustomButtonFaceSinksWhileHeldAndClicksAsUsual) {
  engine::Application app(OnScreen(640, 1136, {0, 0, 640, 1136}));
  CustomButton* button = nullptr;
  engine::RectTransform* face = nullptr;
  app.Spawn("Canvas", [&](engine::GameObject& o) {
    o.AddComponent<engine::Canvas>();
    o.AddComponent<engine::UiSystem>();
    engine::GameObject& b = o.CreateChild("Button");
    face = &b.AddComponent<engine::RectTransform>();
    face->SetSizeDelta({200, 100});
    button = &b.AddComponent<CustomButton>();
    // The face is the button's own rect, so the whole button moves when it sinks.
    button->_rectTf = face;
  });
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  // The centre of the 640x1136 screen, and so of the button. It stays inside after the face drops
  // 5 units, since the button reaches 50 above and below its middle.
  app.input().PointerDown({320, 568});
  app.StepFrame();
  EXPECT_EQ(face->anchoredPosition().y, -5);
  app.input().PointerUp({320, 568});
  // The release takes effect in this frame, which must both restore the face and count exactly one
  // click.
  app.StepFrame();
  EXPECT_EQ(face->anchoredPosition().y, 0);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace game::testing
