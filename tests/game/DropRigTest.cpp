// The drop rig on phones of several shapes: its rope ends at the top of the safe area, however
// far the claw hangs below it and while the rig rises for the drop, and the claw's jaws hold the
// character's head until the drop.
#include <cmath>
#include <ostream>

#include "SceneFixture.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "play/CharaCtr.h"

namespace game::testing {
namespace {

struct RigPhone {
  const char* name;
  engine::Screen screen;
};

void PrintTo(const RigPhone& phone, std::ostream* out) {
  *out << phone.name;
}

class DropRigTest : public SceneFixture, public ::testing::WithParamInterface<RigPhone> {
 protected:
  void SetUp() override {
    screen_ = GetParam().screen;
    Build();
    app().StepSeconds(0.6);
  }

  const engine::SpriteRenderer& Sprite(const char* name) {
    return *app().FindObject(name)->GetComponent<engine::SpriteRenderer>();
  }
  // The safe area's top edge in world units.
  float SafeTop() {
    const engine::Screen& s = app().screen();
    return engine::Camera::Main(app())
        ->ViewportToWorldPoint({0.5f, (s.safeArea.y + s.safeArea.height) / s.height, 0})
        .y;
  }
  // Where the rope is seen to end: at its top, or nowhere once reeled in.
  bool RopeEndsAtTheSafeTop() {
    const engine::SpriteRenderer& rope = Sprite("Rope");
    const engine::Rect b = rope.bounds();
    return b.height <= 1e-4f || std::abs(b.y + b.height - SafeTop()) < 1e-3f;
  }
};

TEST_P(DropRigTest, TheRopeEndsAtTheSafeAreasTop) {
  EXPECT_TRUE(RopeEndsAtTheSafeTop())
      << "rope top " << Sprite("Rope").bounds().y + Sprite("Rope").bounds().height << ", safe top "
      << SafeTop();
  // It reaches down to the claw it carries.
  const engine::Rect rope = Sprite("Rope").bounds();
  const engine::Rect claw = Sprite("Claw").bounds();
  EXPECT_LE(rope.y, claw.y + claw.height);
  EXPECT_GE(rope.y, claw.y);
  // And keeps ending there while the rig rises out of view.
  game().StartGame();
  for (int frame = 0; frame < 120; ++frame) {
    app().StepFrame();
    ASSERT_TRUE(RopeEndsAtTheSafeTop()) << "frame " << frame;
  }
}

TEST_P(DropRigTest, TheClawHoldsTheCharactersHeadUntilTheDrop) {
  const CharaCtr& chara = *app().FindComponent<PlayerController>()->Chara();
  const engine::Rect body = chara.gameObject().GetComponent<engine::BoxCollider2D>()->bounds();
  const engine::Rect claw = Sprite("Claw").bounds();
  EXPECT_GT(body.y + body.height, claw.y) << "the character hangs below the jaws";
  EXPECT_LT(body.y + body.height, claw.y + claw.height) << "the head is above the clamp";
  EXPECT_LT(std::abs(chara.transform().position().x - (claw.x + claw.width / 2)), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, DropRigTest,
    ::testing::Values(RigPhone{"Reference", {640, 1136, {0, 0, 640, 1136}}},
                      RigPhone{"Notch", {1080, 2340, {0, 80, 1080, 2200}}},
                      RigPhone{"HomeIndicator", {1080, 2340, {0, 80, 1080, 2180}}},
                      RigPhone{"Tablet", {1536, 2048, {0, 0, 1536, 2048}}},
                      RigPhone{"NotchedReference", {640, 1136, {0, 40, 640, 1040}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
