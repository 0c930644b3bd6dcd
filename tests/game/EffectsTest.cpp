// The effects and the camera: the bonus pop-up replays from its start, the stack board swings in
// only every 50 blocks, and each counted landing lifts the camera by one block height.
#include "SceneFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "scenery/EffectManager.h"

namespace game::testing {
namespace {

class EffectsTest : public SceneFixture {
 protected:
  EffectsTest() { WithoutCharacter(); }
  void SetUp() override {
    Build();
    app().StepFrame();
  }
  EffectManager& effects() { return *EffectManager::Instance(); }
  float BoardAngle() { return effects()._stackNumBoard->transform().localEulerAngles().z; }
};

TEST_F(EffectsTest, TheBonusPopUpRisesFadesAndRestartsFromItsStart) {
  engine::WorldText& label = *effects()._scoreUpText;
  const float y0 = label.transform().localPosition().y;
  EXPECT_EQ(label.color.a, 0);  // invisible until the first pop-up
  effects().JustEffectScore(1);
  EXPECT_EQ(label.text, "+1");
  app().StepSeconds(0.4);
  EXPECT_FLOAT_EQ(label.color.a, 1);
  EXPECT_NEAR(label.transform().localPosition().y, y0 + 0.6f, 1e-4);
  effects().JustEffectScore(2);  // a second one restarts the first
  app().StepFrame();
  EXPECT_EQ(label.text, "+2");
  EXPECT_LT(label.transform().localPosition().y, y0 + 0.1f);
  EXPECT_LT(label.color.a, 0.5f);
  app().StepSeconds(1.1);
  EXPECT_NEAR(label.color.a, 0, 1e-4);
}

TEST_F(EffectsTest, TheStackBoardSwingsInEveryFiftyBlocks) {
  effects().StackShow(49);
  app().StepSeconds(0.3);
  EXPECT_FLOAT_EQ(BoardAngle(), -60);
  for (int stack : {50, 100}) {
    effects().StackShow(stack);
    EXPECT_EQ(effects()._stackNumBoardText->text, std::to_string(stack) + "\nBlock");
    app().StepSeconds(0.25);
    EXPECT_NEAR(BoardAngle(), 0, 1e-3);
    app().StepSeconds(2.3);
    EXPECT_NEAR(BoardAngle(), -60, 1e-3);
  }
}

TEST_F(EffectsTest, EachCountedLandingLiftsTheCameraOneBlockHeight) {
  engine::Camera& camera = *engine::Camera::Main(app());
  const float y = camera.transform().position().y;
  PlayerController::CharaLandBlock();
  app().StepSeconds(0.15);
  const float halfway = camera.transform().position().y;
  EXPECT_GT(halfway, y + kBlockHeight * 0.5f);  // an exponential ease-out: most of it early
  app().StepSeconds(0.2);
  EXPECT_NEAR(camera.transform().position().y, y + kBlockHeight, 1e-4);
  PlayerController::CharaLandBlock();
  app().StepSeconds(0.35);
  EXPECT_NEAR(camera.transform().position().y, y + 2 * kBlockHeight, 1e-4);
}

}  // namespace
}  // namespace game::testing
