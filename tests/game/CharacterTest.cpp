// The character: the drop at the start of play, taps to jumps, landing on top versus a strike
// from the side, and the stored character and accessory indexes.
#include <cmath>

#include "SceneFixture.h"
#include "collection/PartsCtr.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"
#include "play/CharaCtr.h"

namespace game::testing {
namespace {

class CharacterTest : public SceneFixture {
 protected:
  CharaCtr& chara() { return *app().FindComponent<PlayerController>()->Chara(); }
  engine::Rigidbody2D& body() { return *chara()._rb; }

  // Jumps when the arriving block is about 0.5 s from the centre line: it stops at x = 0 under
  // the character, which comes down on it.
  void JumpOntoTheArrivingBlock() {
    ASSERT_TRUE(Until(
        [&] {
          BlockProperties* b = blocks().activeBlock.get();
          return b && std::fabs(b->transform().position().x) / b->GetBlockMovement()->speed < 0.5f;
        },
        8));
    Tap();
    ASSERT_TRUE(Until([&] { return PlayerController::PlayerStackProperty().Value() == 1; }, 2));
  }
};

TEST_F(CharacterTest, WaitsAtTheRigThenDropsOntoTheFirstBlockWhenPlayStarts) {
  Build();
  app().StepSeconds(0.6);
  const float hanging = chara().transform().position().y;
  EXPECT_GT(hanging, 2.0f);
  EXPECT_FALSE(body().IsSimulated());
  game().StartGame();
  app().StepSeconds(0.5);
  EXPECT_FLOAT_EQ(chara().transform().position().y, hanging);  // the shake comes first
  EXPECT_FALSE(PlayerController::isPlay());
  app().StepSeconds(1.5);
  EXPECT_TRUE(PlayerController::isPlay());
  EXPECT_NEAR(chara().transform().position().y, kBlockHeight, 0.05);
  EXPECT_EQ(chara().transform().position().x, 0.0f);
}

TEST_F(CharacterTest, TapsCountOnlyWhilePlayIsLiveAndTheCharacterStands) {
  Build();
  StartPlaying();
  app().StepSeconds(0.3);
  Tap();  // within the first 0.6 s: nothing
  EXPECT_TRUE(chara().isGround());
  app().StepSeconds(1.5);
  Tap();
  EXPECT_FALSE(chara().isGround());
  app().StepFrames(3);
  const float vy = body().velocity().y;
  EXPECT_GT(vy, 10.0f);  // one impulse of 12, minus a few frames of gravity
  Tap();                 // in the air: no second jump
  app().StepFrames(2);
  EXPECT_LT(body().velocity().y, vy);
  // Back on the same top block: ready again, nothing counted.
  ASSERT_TRUE(Until([&] { return chara().isGround(); }, 2.0));
  EXPECT_EQ(PlayerController::PlayerStackProperty().Value(), 0);
  EXPECT_EQ(ScoreManager::Instance()->Score(), 0);
}

TEST_F(CharacterTest, TwoJumpRequestsBeforeAPhysicsStepGiveOneJump) {
  Build();
  StartPlaying();
  app().StepSeconds(2);
  chara().JumpStart();
  chara().JumpStart();
  app().StepFrames(2);
  EXPECT_GT(body().velocity().y, 10.0f);   // one impulse of 12 less a step or two of gravity,
  EXPECT_LT(body().velocity().y, 12.01f);  // not two
}

TEST_F(CharacterTest, ABlockReachingTheStandingCharacterStrikesItAndEndsTheRun) {
  Build(5);
  StartPlaying();
  ASSERT_TRUE(Until([&] { return game().GetGameState() == GameState::GameOver; }, 8));
  BlockProperties& striker = *blocks().activeBlock;
  EXPECT_FALSE(PlayerController::isPlay());
  EXPECT_FALSE(striker.GetBlockMovement()->ShouldMove());  // stopped where it struck
  const float stoppedAt = striker.transform().position().x;
  EXPECT_GT(std::fabs(stoppedAt), 0.5f);
  // Thrown in the block's direction of travel.
  app().StepFrames(2);
  EXPECT_GT(body().velocity().x * striker.GetBlockMovement()->direction, 5.0f);
  EXPECT_EQ(striker.transform().position().x, stoppedAt);
  app().StepSeconds(2.1);
  EXPECT_FALSE(body().IsSimulated());
  EXPECT_EQ(PlayerController::PlayerStackProperty().Value(), 0);
}

TEST_F(CharacterTest, JumpingOverAnArrivingBlockLandsOnItAndCountsFirst) {
  Build(5);
  StartPlaying();
  app().StepSeconds(1);
  int stackSeenByScore = -1;
  ScoreManager::ScoreUpdated().Subscribe(
      [&](int) { stackSeenByScore = PlayerController::PlayerStackProperty().Value(); });
  ASSERT_NO_FATAL_FAILURE(JumpOntoTheArrivingBlock());
  EXPECT_EQ(stackSeenByScore, 1);
  EXPECT_EQ(game().GetGameState(), GameState::Playing);
  EXPECT_TRUE(blocks().oldBlockProperties->CharaOn);
  EXPECT_EQ(blocks().justCount, 1);
}

TEST_F(CharacterTest, StoredIndexesOutsideTheTablesFallBackToZeroAndAreSaved) {
  struct Case {
    int chara, parts;
    int usedChara, usedParts;
  };
  for (const Case c : {Case{2, 0, 0, 0}, Case{-1, 2, 0, 0}, Case{1, 1, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.chara << "," << c.parts);
    Build();
    app().saveStore().SaveInt(CharacterManager::CURRENT_CHARACTER_KEY, c.chara);
    app().saveStore().SaveInt(CharacterManager::CURRENT_PARTS_KEY, c.parts);
    for (const char* key :
         {CharacterManager::kCharacterUnlockKey, CharacterManager::kPartsUnlockKey})
      app().saveStore().SaveMap(key, {{0, false}, {1, true}});
    app().StepFrame();
    EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_CHARACTER_KEY, -9), c.usedChara);
    EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_PARTS_KEY, -9), c.usedParts);
    // Accessory 0 attaches nothing; 1 attaches its template under the character.
    EXPECT_EQ(chara().gameObject().GetComponentInChildren<PartsCtr>() != nullptr, c.usedParts == 1);
  }
}

// A current item the player does not own (an older build's, or a damaged row's) is worn as item
// 0, in each category; the stored index is left as it is.
TEST_F(CharacterTest, AStoredItemThePlayerDoesNotOwnIsWornAsItemZero) {
  struct Category {
    ItemCategory category;
    const char* current;
    const char* unlock;
  };
  const Category categories[] = {
      {ItemCategory::Character, CharacterManager::CURRENT_CHARACTER_KEY,
       CharacterManager::kCharacterUnlockKey},
      {ItemCategory::Parts, CharacterManager::CURRENT_PARTS_KEY, CharacterManager::kPartsUnlockKey},
      {ItemCategory::Block, CharacterManager::CURRENT_BLOCK_KEY, CharacterManager::kBlockUnlockKey},
  };
  // The index a category wears, read off the scene: the character's and the first block's
  // sprite, and whether an accessory hangs on the character.
  auto worn = [&](ItemCategory category) {
    auto sprite = [](engine::GameObject& o) {
      return o.GetComponentInChildren<engine::SpriteRenderer>()->sprite;
    };
    for (int i = 0; i < 2; ++i) {
      switch (category) {
        case ItemCategory::Character:
          if (sprite(chara().gameObject()) == data_.characters.Items[i].sprite) return i;
          break;
        case ItemCategory::Parts:
          return chara().gameObject().GetComponentInChildren<PartsCtr>() ? 1 : 0;
        case ItemCategory::Block:
          if (sprite(blocks().firstBlock->gameObject()) == data_.blocks.Items[i].img) return i;
          break;
      }
    }
    return -1;
  };
  for (const Category& c : categories) {
    for (const bool owned : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.current << (owned ? " owned" : " locked"));
      Build();
      app().saveStore().SaveInt(c.current, 1);
      app().saveStore().SaveMap(c.unlock, {{0, false}, {1, owned}});
      app().StepFrame();
      EXPECT_EQ(worn(c.category), owned ? 1 : 0);
      EXPECT_EQ(app().saveStore().LoadInt(c.current, -9), 1);
    }
  }
}

TEST_F(CharacterTest, AContinueBringsTheCharacterBackToTheRigAndKeepsTheStack) {
  Build(5);
  StartPlaying();
  ASSERT_TRUE(Until([&] { return game().GetGameState() == GameState::GameOver; }, 8));
  PlayerController::PlayerStackProperty().SetValue(3);
  app().StepSeconds(2.5);
  game().ContinueGame();
  const float tipY = app().FindObject("KeitoTip")->transform().position().y;
  EXPECT_EQ(chara().transform().position(), (engine::Vec3{0, tipY, 0}));
  EXPECT_TRUE(app().FindObject("KeitoAnim")->activeSelf());
  game().StartGame();
  app().StepSeconds(1.5);
  EXPECT_TRUE(body().IsSimulated());
  EXPECT_EQ(PlayerController::PlayerStackProperty().Value(), 3);
}

// The top block pushed out from under the standing character, as when it came down on the very
// edge of a fast block: it falls past the tower (the blocks below have left the simulation), and
// the game ends the run as a strike does, keeping the score and the best. A continue brings the
// top block back under the centre line, so the dropped character stands on it again.
TEST_F(CharacterTest, AFallPastTheTowerEndsTheRunAndAContinueStandsTheCharacterOnTheTop) {
  Build(5);
  StartPlaying();
  app().StepSeconds(1);
  ASSERT_NO_FATAL_FAILURE(JumpOntoTheArrivingBlock());
  ASSERT_TRUE(Until([&] { return chara().isGround(); }, 1));
  const int score = ScoreManager::Instance()->Score();
  ASSERT_GT(score, 0);

  BlockProperties& top = *blocks().oldBlockProperties;
  const engine::Vec3 aside = top.transform().position() + engine::Vec3{top.getWidth(), 0, 0};
  top.transform().SetPosition(aside);
  top.GetRb()->SetPosition(aside.xy());
  ASSERT_TRUE(Until([&] { return game().GetGameState() == GameState::GameOver; }, 2));
  EXPECT_TRUE(chara().HasFallen());
  EXPECT_FALSE(PlayerController::isPlay());
  EXPECT_LT(chara().transform().position().y, aside.y - kBlockHeight);
  EXPECT_EQ(ScoreManager::Instance()->Score(), score);
  EXPECT_EQ(app().saveStore().LoadInt(ScoreManager::HIGHSCORE, 0), score);

  app().StepSeconds(2.5);
  game().ContinueGame();
  game().StartGame();
  app().StepSeconds(2.5);
  EXPECT_EQ(game().GetGameState(), GameState::Playing);
  EXPECT_TRUE(PlayerController::isPlay());
  EXPECT_TRUE(chara().isGround());
  EXPECT_FALSE(chara().HasFallen());
  EXPECT_EQ(top.transform().position().x, 0.0f);
  EXPECT_NEAR(chara().transform().position().y, aside.y + kBlockHeight, 0.05);
  EXPECT_EQ(PlayerController::PlayerStackProperty().Value(), 1);
}

}  // namespace
}  // namespace game::testing
