// SpriteRenderer: world bounds from the sprite, pivot and transform, and its material floats.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// 2 x 1 world units at 100 pixels per unit.
SpritePtr MakeSprite(Vec2 pivot) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "bar";
  sprite->pixelWidth = 200;
  sprite->pixelHeight = 100;
  sprite->pivot = pivot;
  return sprite;
}

// Comparing the four fields separately makes a failure name the one that differs. The tolerance
// absorbs float rounding from the rotations and the five-decimal figures of the eighthTurn case.
void ExpectRectNear(Rect actual, Rect expected) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.width, expected.width, kTolerance);
  EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

struct BoundsCase {
  const char* label;
  Vec2 pivot;
  Vec3 euler;
  Vec3 scale;
  bool flipX;
  Rect expected;  // the object stands at (3, 4)
};

class SpriteBounds : public testing::TestWithParam<BoundsCase> {
 protected:
  Application app_;
};

// No frame is stepped between setting the transform and reading the bounds, so bounds() has to
// reflect the transform as it is at the call. The depth of 7 has no effect on the expected rect.
TEST_P(SpriteBounds, FollowTransformAndPivot) {
  const BoundsCase& c = GetParam();
  GameObject& o = app_.CreateObject("sprite");
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = MakeSprite(c.pivot);
  r.flipX = c.flipX;
  o.transform().SetPosition({3, 4, 7});
  o.transform().SetEulerAngles(c.euler);
  o.transform().SetLocalScale(c.scale);
  ExpectRectNear(r.bounds(), c.expected);
}

// The unscaled picture is 2 x 1, so a centred pivot at (3, 4) puts the corner at (3 - 1, 4 - 0.5)
// = (2, 3.5). A turn gives the upright box around the turned picture: at 45 degrees each side is
// (2 + 1) * 0.70711 = 2.12132. With a corner pivot, a quarter turn sends the picture to x 2..3 and
// y 4..6, and a flip mirrors it about the pivot to x 1..3. Negative scale mirrors too, yet width
// and height stay positive. A spin of 60 degrees about Y narrows the width to 2 * cos 60 = 1.
INSTANTIATE_TEST_SUITE_P(
    SpriteRenderer, SpriteBounds,
    testing::Values(
        BoundsCase{"centred", {0.5f, 0.5f}, {}, {1, 1, 1}, false, {2, 3.5f, 2, 1}},
        BoundsCase{"scaled", {0.5f, 0.5f}, {}, {2, 3, 1}, false, {1, 2.5f, 4, 3}},
        BoundsCase{"quarterTurn", {0.5f, 0.5f}, {0, 0, 90}, {1, 1, 1}, false, {2.5f, 3, 1, 2}},
        BoundsCase{"eighthTurn",
                   {0.5f, 0.5f},
                   {0, 0, 45},
                   {1, 1, 1},
                   false,
                   {3 - 1.06066f, 4 - 1.06066f, 2.12132f, 2.12132f}},
        BoundsCase{"cornerPivot", {0, 0}, {}, {1, 1, 1}, false, {3, 4, 2, 1}},
        BoundsCase{"cornerPivotTurned", {0, 0}, {0, 0, 90}, {1, 1, 1}, false, {2, 4, 1, 2}},
        BoundsCase{"cornerPivotFlipped", {0, 0}, {}, {1, 1, 1}, true, {1, 4, 2, 1}},
        BoundsCase{"negativeScale", {0, 0}, {}, {-1, -1, 1}, false, {1, 3, 2, 1}},
        BoundsCase{"spunAboutY", {0.5f, 0.5f}, {0, 60, 0}, {1, 1, 1}, false, {2.5f, 3.5f, 1, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SpriteRenderer, BoundsUseTheParentsScaleAndRotation) {
  Application app;
  GameObject& parent = app.CreateObject("parent");
  parent.transform().SetPosition({3, 4, 0});
  parent.transform().SetEulerAngles({0, 0, 90});
  parent.transform().SetLocalScale({2, 2, 1});
  GameObject& child = parent.CreateChild("child");
  // The parent's scale of 2 and its quarter turn take the offset (1, 0) to (0, 2), so the child's
  // pivot lands at (3, 6). The rect then runs 1 unit to each side and 2 units up and down from
  // there.
  child.transform().SetLocalPosition({1, 0, 0});
  auto& r = child.AddComponent<SpriteRenderer>();
  r.sprite = MakeSprite({0.5f, 0.5f});
  // The child sits 2 units above the parent; its 4 x 2 picture stands upright.
  ExpectRectNear(r.bounds(), {2, 4, 2, 4});
}

TEST(SpriteRenderer, BoundsWorkBeforeTheObjectIsBorn) {
  Application app;
  // Filled inside the callback and compared after Spawn, so if the assertion in there stops the
  // callback early, the rect stays all zero and the final check fails as well.
  Rect seen{};
  app.Spawn("unborn", [&](GameObject& o) {
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = MakeSprite({0.5f, 0.5f});
    o.transform().SetPosition({-1, 0, 0});
    // Proves that the bounds are really read before birth; otherwise the test would pass without
    // covering that state.
    ASSERT_FALSE(o.IsBorn());
    seen = r.bounds();
  });
  ExpectRectNear(seen, {-2, -0.5f, 2, 1});
}

// Without a picture there is no size to apply, so the rect shrinks to the object's position. The
// renderer is enabled and its object active here, so the missing sprite alone makes it invisible.
TEST(SpriteRenderer, WithoutSpriteBoundsAreEmptyAtThePosition) {
  Application app;
  GameObject& o = app.CreateObject("empty");
  o.transform().SetPosition({5, 6, 0});
  auto& r = o.AddComponent<SpriteRenderer>();
  EXPECT_EQ(r.bounds(), (Rect{5, 6, 0, 0}));
  EXPECT_FALSE(r.IsVisible());
}

// A float that was never set reads as 0. The value is set through kGlow and read back through
// "_Glow", which ties the constant to that name, and 2.5 and -1 come back unclamped. Renderer b
// stays at 0 because the values are held for each renderer separately.
TEST(SpriteRenderer, MaterialFloatsBelongToOneRenderer) {
  Application app;
  auto& a = app.CreateObject("a").AddComponent<SpriteRenderer>();
  auto& b = app.CreateObject("b").AddComponent<SpriteRenderer>();
  EXPECT_EQ(a.GetFloat(SpriteRenderer::kGlow), 0);
  a.SetFloat(SpriteRenderer::kGlow, 2.5f);
  a.SetFloat("_Other", -1);
  EXPECT_EQ(a.GetFloat("_Glow"), 2.5f);
  EXPECT_EQ(a.GetFloat("_Other"), -1);
  EXPECT_EQ(b.GetFloat("_Glow"), 0);
  // The renderer added first has the smaller creation order.
  EXPECT_LT(a.creationOrder(), b.creationOrder());
}

TEST(SpriteRenderer, VisibleOnlyWhenEnabledAndActive) {
  Application app;
  GameObject& parent = app.CreateObject("parent");
  auto& r = parent.CreateChild("child").AddComponent<SpriteRenderer>();
  r.sprite = MakeSprite({0.5f, 0.5f});
  EXPECT_TRUE(r.IsVisible());
  parent.SetActive(false);
  EXPECT_FALSE(r.IsVisible());
  // The parent is made active again first, so that the disabled renderer is the only reason left
  // for being invisible.
  parent.SetActive(true);
  r.SetEnabled(false);
  EXPECT_FALSE(r.IsVisible());
}

}  // namespace
}  // namespace engine
