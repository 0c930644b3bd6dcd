// Coins on blocks: collected by the character's touch and paid by the next landing, lost when a
// block touches them, their idle bob and their fly-away.
#include <cmath>

#include "SceneFixture.h"
#include "core/CoinManager.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "play/BlockMovement.h"
#include "play/CoinController.h"
#include "play/CoinCtr.h"
#include "scene/Templates.h"

namespace game::testing {
namespace {

class CoinTest : public SceneFixture {
 protected:
  engine::GameObject& PutCoinOn(BlockProperties& block) {
    engine::GameObject& coin = app().Instantiate(CoinTemplate(data_), &block.gameObject());
    coin.transform().SetLocalPosition({0, 0.5f, 20});
    return coin;
  }
};

TEST_F(CoinTest, TheCharacterCollectsACoinAndTheLandingPaysIt) {
  Build(5);
  StartPlaying();
  ASSERT_TRUE(Until([&] { return blocks().activeBlock.get() != nullptr; }, 5));
  BlockProperties& block = *blocks().activeBlock;
  const engine::Ref<engine::GameObject> coin(&PutCoinOn(block));
  ASSERT_TRUE(Until(
      [&] {
        return std::fabs(block.transform().position().x) / block.GetBlockMovement()->speed < 0.5f;
      },
      8));
  Tap();
  ASSERT_TRUE(Until([&] { return PlayerController::PlayerStackProperty().Value() == 1; }, 2));
  EXPECT_EQ(CoinManager::Instance()->Coins(), 2);  // a perfect landing with combo 1
  EXPECT_FALSE(blocks().CoinFlg);
  app().StepSeconds(0.35);
  EXPECT_FALSE(coin);  // sunk into the block and gone
}

TEST_F(CoinTest, ACoinTouchedByABlockSinksWithoutPaying) {
  WithoutCharacter();
  data_.level = UniformLevels(0.5f, 0.5f, 0.5f, 0.5f);
  Build();
  StartPlaying();
  ASSERT_TRUE(Until([&] { return blocks().BlockCreateNum() == 2; }, 5));
  BlockProperties& lower = *blocks().MovingBlockList.front();
  const engine::Ref<engine::GameObject> coin(&PutCoinOn(lower));
  // The block above is put right over the coin.
  BlockProperties& upper = *blocks().activeBlock;
  const engine::Vec2 at = lower.GetRb()->position();
  upper.GetBlockMovement()->SetShouldMove(false);
  upper.GetRb()->SetPosition({at.x, upper.GetRb()->position().y});
  app().StepFrames(3);
  EXPECT_TRUE(coin);  // sinking
  app().StepSeconds(0.35);
  EXPECT_FALSE(coin);
  EXPECT_FALSE(blocks().CoinFlg);
}

TEST_F(CoinTest, TheIdleBobRisesHalfAUnitAndComesBack) {
  WithoutCharacter();
  Build();
  app().StepFrame();
  engine::GameObject& coin = app().Spawn("Coin", [](engine::GameObject& o) {
    o.transform().SetPosition({1, 2, 20});
    o.AddComponent<CoinController>();
  });
  const float start = 2;
  app().StepSeconds(0.5);
  EXPECT_NEAR(coin.transform().position().y, start + 0.5f, 0.02f);
  app().StepSeconds(0.5);
  EXPECT_NEAR(coin.transform().position().y, start, 0.02f);
  EXPECT_GT(coin.transform().localEulerAngles().y, 100);  // 2 degrees a frame
}

TEST_F(CoinTest, GoUpLiftsTheCoinItselfAndParksItUnderTheWalletWithItsColliderOn) {
  WithoutCharacter();
  Build();
  app().StepFrame();
  engine::GameObject& coin = app().Instantiate(CoinTemplate(data_));
  coin.transform().SetPosition({1, 2, 20});
  auto* collider = coin.GetComponent<engine::Collider2D>();
  collider->SetEnabled(false);  // as a coin taken out of play would be
  CoinController* animation = coin.GetComponentInChildren<CoinController>();
  ASSERT_NE(animation, nullptr);
  app().StepFrame();
  animation->GoUp();
  app().StepSeconds(0.25);
  EXPECT_NEAR(coin.transform().position().y, 2 + 5, 0.5f);  // half way up its 10 units
  app().StepSeconds(0.3);
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(coin.parent(), &CoinManager::Instance()->gameObject());
  EXPECT_EQ(coin.transform().position().y, 0);
}

}  // namespace
}  // namespace game::testing
