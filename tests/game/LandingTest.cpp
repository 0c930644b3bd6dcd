// The landing judgement: perfect or plain by the snap range, payouts by combo, the marker ring,
// coins paid by a landing, and the block below going back to the pool.
#include <cmath>

#include "SceneFixture.h"
#include "core/CoinManager.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"

namespace game::testing {
namespace {

class LandingTest : public SceneFixture {
 protected:
  LandingTest() { WithoutCharacter(); }
  void SetUp() override {
    data_.level = UniformLevels(0.3f, 0.3f, 0.5f, 0.5f);
    Build();
    StartPlaying();
  }
  // The next spawned block, stopped at `x` (its own height), as the character's touch would.
  BlockProperties& NextBlockAt(float x) {
    const int before = blocks().BlockCreateNum();
    while (blocks().BlockCreateNum() == before) app().StepFrame();
    BlockProperties& block = *blocks().activeBlock;
    block.GetBlockMovement()->SetShouldMove(false);
    const float y = block.GetRb()->position().y;
    block.GetRb()->SetPosition({x, y});
    return block;
  }
  // Lands on a new block `offset` away from the current top.
  BlockProperties& Land(float offset) {
    const float topX = blocks().oldBlockProperties->GetRb()->position().x;
    BlockProperties& block = NextBlockAt(topX + offset);
    PlayerController::PlayerStackProperty().SetValue(
        PlayerController::PlayerStackProperty().Value() + 1);
    blocks().LandBlockCheck(block);
    return block;
  }
  int Score() { return ScoreManager::Instance()->Score(); }
  int Coins() { return CoinManager::Instance()->Coins(); }
  engine::Vec3 MarkerPos(int i) { return blocks().BlockEffectList[i]->transform().position(); }
};

TEST_F(LandingTest, PerfectWithinTheSnapRangeInclusive) {
  struct Case {
    float offset;
    bool perfect;
  };
  for (const Case c : {Case{0.1f, true}, Case{-0.1f, true}, Case{0.1001f, false}, Case{0.0f, true},
                       Case{-0.5f, false}}) {
    SCOPED_TRACE(c.offset);
    const float belowX = blocks().oldBlockProperties->GetRb()->position().x;
    BlockProperties& block = Land(c.offset);
    EXPECT_EQ(blocks().justCount > 0, c.perfect);
    // A perfect landing snaps into line with the block below; a plain one stays where it is.
    EXPECT_FLOAT_EQ(block.GetRb()->position().x, c.perfect ? belowX : belowX + c.offset);
    EXPECT_TRUE(block.CharaOn);
    if (!c.perfect) Land(0);  // back to a combo for the next case's baseline
  }
}

TEST_F(LandingTest, PayoutsFollowTheCombo) {
  struct Case {
    int combo;
    int points;
    int coins;
  };
  // Combo 1..7 pays 2 points and 2 coins, 8 and more 3 and 3; a plain landing 1 and 1.
  const Case table[] = {{1, 2, 2}, {2, 2, 2}, {7, 2, 2}, {8, 3, 3}, {9, 3, 3}, {0, 1, 1}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.combo);
    while (blocks().justCount + 1 < c.combo) Land(0);
    const int score = Score();
    const int coins = Coins();
    blocks().CoinFlg = true;
    Land(c.combo == 0 ? 0.5f : 0);
    EXPECT_EQ(blocks().justCount, c.combo);
    EXPECT_EQ(Score() - score, c.points);
    EXPECT_EQ(Coins() - coins, c.coins);
    EXPECT_FALSE(blocks().CoinFlg);
  }
  const int score = Score();
  const int coins = Coins();
  Land(0);  // no coin touched: none paid
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Score() - score, 2);
}

TEST_F(LandingTest, MarkersRingAroundTheCombo) {
  const engine::Vec2 first = blocks().firstBlock->GetRb()->position();
  BlockProperties& b1 = Land(0);
  // The first perfect landing lights the block below (JumpNum 0) and the landed block (1).
  EXPECT_EQ(MarkerPos(0), (engine::Vec3{first.x, first.y, 0}));
  EXPECT_EQ(blocks().BlockEffectList[0]->JustNum, 0);
  EXPECT_FLOAT_EQ(MarkerPos(1).y, b1.GetRb()->position().y);
  EXPECT_EQ(blocks().BlockEffectList[1]->JustNum, 1);
  for (int combo = 2; combo <= 9; ++combo) {
    BlockProperties& b = Land(0);
    const int ring = combo % BlockManager::kMarkerCount;
    SCOPED_TRACE(combo);
    EXPECT_FLOAT_EQ(MarkerPos(ring).y, b.GetRb()->position().y);
    EXPECT_EQ(blocks().BlockEffectList[ring]->JustNum, combo);
  }
  Land(0.5f);  // the combo breaks: every marker parked
  for (int i = 0; i < BlockManager::kMarkerCount; ++i) {
    EXPECT_EQ(MarkerPos(i), (engine::Vec3{0, -20, 0}));
    EXPECT_EQ(blocks().BlockEffectList[i]->JustNum, 0);
  }
}

TEST_F(LandingTest, PerfectLandingsMakeTheMarkersGlowAndFade) {
  Land(0);
  app().StepSeconds(0.2);
  const engine::SpriteRenderer& glow = *blocks().BlockEffectList[1]->_spRdr;
  EXPECT_NEAR(glow.GetFloat("_Glow"), 3, 0.15);
  app().StepSeconds(0.35);
  EXPECT_NEAR(glow.GetFloat("_Glow"), 0, 1e-4);
}

TEST_F(LandingTest, TheBlockBelowStaysInPlaceOutOfTheSimulationAndIsPooled) {
  BlockProperties& below = Land(0);
  const engine::Vec3 where = below.transform().position();
  Land(0.3f);
  EXPECT_EQ(below.transform().position(), where);
  EXPECT_FALSE(below.GetRb()->IsSimulated());
  EXPECT_EQ(blocks().BlockPool.back().get(), &below);
  const int score = Score();
  blocks().LandBlockCheck(*blocks().oldBlockProperties);  // a block counts once
  EXPECT_EQ(Score(), score);
}

}  // namespace
}  // namespace game::testing
