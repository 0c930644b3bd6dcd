// Camera: conversions between world, viewport and screen, and which camera is the main one.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-4f;

// The fixture's view is easy to work out by hand: half height 5 and aspect 400 / 800 = 0.5 give
// half width 2.5, so around (2, 10) the camera sees x from -0.5 to 4.5 and y from 5 to 15.
class CameraView : public testing::Test {
 protected:
  // Static because it is called to build app_, before any member of the fixture exists.
  static AppOptions PortraitScreen() {
    AppOptions options;
    options.screen.width = 400;
    options.screen.height = 800;
    return options;
  }

  CameraView() : app_(PortraitScreen()) {
    GameObject& o = app_.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition({2, 10, -10});
    camera_ = &o.AddComponent<Camera>();
  }

  Application app_;
  // Belongs to the object created in app_ and is valid as long as that object lives.
  Camera* camera_;
};

TEST_F(CameraView, ViewportCornersSpanOrthographicSize) {
  EXPECT_FLOAT_EQ(camera_->aspect(), 0.5f);
  const Vec3 top = camera_->ViewportToWorldPoint({1, 1, 0});
  EXPECT_NEAR(top.y, 10 + 5, kTolerance);
  EXPECT_NEAR(top.x, 2 + 5 * 0.5f, kTolerance);
  EXPECT_NEAR(top.z, -10, kTolerance);
  // The viewport's z is the distance in front of the camera: 0 above gave the camera's own z of
  // -10, and 10 here gives 0.
  const Vec3 bottom = camera_->ViewportToWorldPoint({0, 0, 10});
  EXPECT_NEAR(bottom.x, 2 - 2.5f, kTolerance);
  EXPECT_NEAR(bottom.y, 10 - 5, kTolerance);
  EXPECT_NEAR(bottom.z, 0, kTolerance);

  // The size is half the view's height: the top moves to 10 + 8 = 18 and the right edge to 2 + 8 *
  // 0.5 = 6.
  camera_->orthographicSize = 8;
  EXPECT_NEAR(camera_->ViewportToWorldPoint({0.5f, 1, 0}).y, 18, kTolerance);
  EXPECT_NEAR(camera_->ViewportToWorldPoint({1, 0.5f, 0}).x, 6, kTolerance);
}

TEST_F(CameraView, ScreenOriginIsTopLeft) {
  const Vec3 topLeft = camera_->ScreenToWorldPoint({0, 0});
  EXPECT_NEAR(topLeft.x, -0.5f, kTolerance);
  EXPECT_NEAR(topLeft.y, 15, kTolerance);
  const Vec2 centre = camera_->WorldToScreenPoint({2, 10, 0});
  EXPECT_NEAR(centre.x, 200, kTolerance);
  EXPECT_NEAR(centre.y, 400, kTolerance);
  // One world unit is 800 / 10 pixels; up in the world is up on the screen.
  const Vec2 above = camera_->WorldToScreenPoint({3, 11, 0});
  EXPECT_NEAR(above.x, 280, kTolerance);
  EXPECT_NEAR(above.y, 320, kTolerance);
}

TEST_F(CameraView, ConversionsRoundTrip) {
  camera_->orthographicSize = 6.5f;
  camera_->transform().SetPosition({-3, 7.25f, -10});
  // The points lie inside and far outside the view, and the last one is at the camera's own depth,
  // so nothing may be clamped on the way.
  for (const Vec3 world : {Vec3{0, 0, 0}, Vec3{-5.5f, 12, 3}, Vec3{100, -40, -10}}) {
    const Vec3 viewport = camera_->WorldToViewportPoint(world);
    const Vec3 back = camera_->ViewportToWorldPoint(viewport);
    EXPECT_NEAR(back.x, world.x, kTolerance);
    EXPECT_NEAR(back.y, world.y, kTolerance);
    EXPECT_NEAR(back.z, world.z, kTolerance);
    // A screen point has no depth, so only x and y can come back. The tolerance is wider because
    // the values pass through pixels.
    const Vec3 fromScreen = camera_->ScreenToWorldPoint(camera_->WorldToScreenPoint(world));
    EXPECT_NEAR(fromScreen.x, world.x, 1e-3f);
    EXPECT_NEAR(fromScreen.y, world.y, 1e-3f);
  }
  for (const Vec2 screen : {Vec2{0, 0}, Vec2{123, 456}, Vec2{400, 800}}) {
    const Vec2 back = camera_->WorldToScreenPoint(camera_->ScreenToWorldPoint(screen));
    EXPECT_NEAR(back.x, screen.x, 1e-3f);
    EXPECT_NEAR(back.y, screen.y, 1e-3f);
  }
}

TEST_F(CameraView, FollowsScreenResize) {
  app_.ChangeScreen({800, 800, {0, 0, 800, 800}});
  EXPECT_FLOAT_EQ(camera_->aspect(), 1);
  EXPECT_NEAR(camera_->ViewportToWorldPoint({1, 1, 0}).x, 2 + 5, kTolerance);
  EXPECT_NEAR(camera_->WorldToScreenPoint({2, 10, 0}).x, 400, kTolerance);
}

TEST(CameraMain, PrefersTheActiveTaggedCamera) {
  Application app;
  EXPECT_EQ(Camera::Main(app), nullptr);

  auto& plain = app.CreateObject("plain").AddComponent<Camera>();
  // Without a tagged camera, an untagged one serves as the main one.
  EXPECT_EQ(Camera::Main(app), &plain);

  GameObject& holder = app.CreateObject("holder");
  GameObject& taggedObject = holder.CreateChild("tagged");
  taggedObject.SetTag("MainCamera");
  auto& tagged = taggedObject.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(app), &tagged);

  // The tagged camera's own object is left alone; deactivating its parent is enough to rule it
  // out.
  holder.SetActive(false);
  EXPECT_EQ(Camera::Main(app), &plain);
  holder.SetActive(true);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(app), &plain);

  plain.SetEnabled(false);
  EXPECT_EQ(Camera::Main(app), nullptr);
  // Enabled again, the tagged camera would be the main one, so the null below can only come from
  // its destruction. The reference to it must not be used after that.
  tagged.SetEnabled(true);
  app.DestroyImmediate(taggedObject);
  EXPECT_EQ(Camera::Main(app), nullptr);
}

}  // namespace
}  // namespace engine
