// The block stream: spawn timing and heights, sliding to the centre, the pool, and the reactions
// to continue and game over.
#include <cmath>

#include "SceneFixture.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"

namespace game::testing {
namespace {

class BlockManagerTest : public SceneFixture {
 protected:
  // With no character to land on the blocks, the tests set the stack count themselves wherever a
  // continue needs one.
  BlockManagerTest() { WithoutCharacter(); }

  // Steps until the block count grows; returns the seconds that took (or -1 after `limit`).
  double UntilSpawn(double limit = 10) {
    // Watches the creation count rather than the objects, so a block reused from the pool is
    // noticed too.
    const int before = blocks().BlockCreateNum();
    const double start = app().time().time();
    while (blocks().BlockCreateNum() == before) {
      if (app().time().time() - start > limit) return -1;
      app().StepFrame();
    }
    return app().time().time() - start;
  }
  // Counts block objects of every kind: the first block, sliding, resting and pooled ones.
  int BlockObjects() { return static_cast<int>(app().FindComponents<BlockProperties>().size()); }
};

TEST_F(BlockManagerTest, FirstBlockComesAfterTheFirstIntervalOneBlockUpAtAnEdge) {
  // Level data is changed before Build, so the scene starts with it.
  data_.level.firstInterval = 1.25f;
  Build();
  StartPlaying();
  // A spawn is seen at a frame step, so the measured time may be off by up to one frame.
  EXPECT_NEAR(UntilSpawn(), 1.25, 1.0 / 60 + 1e-6);
  BlockProperties& block = *blocks().activeBlock;
  EXPECT_FLOAT_EQ(blocks().BlockHeight(), kBlockHeight);
  EXPECT_FLOAT_EQ(block.transform().position().y, kBlockHeight);
  EXPECT_FLOAT_EQ(std::fabs(block.transform().position().x), 5);
  // A block on the left moves right and one on the right moves left, so both head for the centre.
  EXPECT_EQ(block.GetBlockMovement()->direction, block.transform().position().x < 0 ? 1 : -1);
  EXPECT_FALSE(block.CharaOn);
  // The first block counts as already stood on; spawned ones start without that mark.
  EXPECT_TRUE(blocks().firstBlock->CharaOn);
}

TEST_F(BlockManagerTest, LaterBlocksComeAtTheDrawnWaitsAtRisingHeights) {
  Build();
  StartPlaying();
  // Uses up the first interval, so the loop measures the drawn waits alone.
  UntilSpawn();
  for (int n = 1; n <= 5; ++n) {
    // The wait for the next block is already drawn when the current one appears, so it can be read
    // ahead and compared with the time measured.
    const float drawn = blocks().TimeOut();
    EXPECT_GE(drawn, 1.0f);
    EXPECT_LE(drawn, 2.0f);
    EXPECT_NEAR(UntilSpawn(), drawn, 1.0 / 60 + 1e-6);
    // The spawn before the loop sits one block height up, so for n = 1 the next is at two heights.
    EXPECT_FLOAT_EQ(blocks().activeBlock->transform().position().y, kBlockHeight * (n + 1));
    const float speed = blocks().activeBlockMovement->speed;
    EXPECT_GE(speed, 2.0f);
    EXPECT_LE(speed, 3.0f);
  }
}

TEST_F(BlockManagerTest, SlidingBlocksStopExactlyOnTheCentreLineFromBothSides) {
  Build(3);
  StartPlaying();
  int fromLeft = 0;
  int fromRight = 0;
  for (int n = 0; n < 8; ++n) {
    UntilSpawn();
    // The reference is taken now because more blocks spawn during the three seconds and
    // activeBlock moves on to them.
    BlockProperties& block = *blocks().activeBlock;
    (block.transform().position().x < 0 ? fromLeft : fromRight) += 1;
    app().StepSeconds(3.0);  // 5 units at 2 or more per second
    // Compared exactly: the block must be set onto the centre line, not merely stop close to it.
    EXPECT_EQ(block.transform().position().x, 0.0f);
    EXPECT_EQ(block.GetRb()->position().x, 0.0f);
    EXPECT_FALSE(block.GetBlockMovement()->ShouldMove());
    EXPECT_FALSE(block.GetBlockMovement()->enabled());
  }
  // Guards against a run in which all eight blocks came from one side.
  EXPECT_GT(fromLeft, 0);
  EXPECT_GT(fromRight, 0);
}

TEST_F(BlockManagerTest, ATouchedBlockStopsWhereItIs) {
  Build();
  StartPlaying();
  UntilSpawn();
  app().StepSeconds(0.5);
  BlockProperties& block = *blocks().activeBlock;
  // Stands in for the touch. At no more than 3 units per second the block has covered 1.5 of its 5
  // units at most, so it is still on its way.
  block.GetBlockMovement()->SetShouldMove(false);
  const float x = block.transform().position().x;
  EXPECT_NE(x, 0.0f);
  app().StepSeconds(1.0);
  EXPECT_EQ(block.transform().position().x, x);
}

TEST_F(BlockManagerTest, GameOverStopsTheStreamAndKeepsTheTimer) {
  Build();
  StartPlaying();
  UntilSpawn();
  app().StepSeconds(0.3);
  game().GameOver();
  const float elapsed = blocks().TimeElapsed();
  const int count = blocks().BlockCreateNum();
  // Far longer than any wait between blocks, so a stream still running would show.
  app().StepSeconds(10);
  EXPECT_EQ(blocks().BlockCreateNum(), count);
  EXPECT_EQ(blocks().TimeElapsed(), elapsed);
}

TEST_F(BlockManagerTest, ContinueClearsSlidingBlocksAndRestartsSpawningTwoRealSecondsLater) {
  data_.level = UniformLevels(0.5f, 0.5f, 0.5f, 0.5f);  // slow blocks, so several slide at once
  Build();
  StartPlaying();
  UntilSpawn();
  UntilSpawn();
  UntilSpawn();
  ASSERT_EQ(Moving().size(), 3u);
  // Copied before the continue, which empties the sliding list.
  const auto sliding = Moving();
  game().GameOver();
  // The continue rebuilds the stream from this count, so it has to be set first.
  PlayerController::PlayerStackProperty().SetValue(2);
  game().ContinueGame();

  EXPECT_TRUE(Moving().empty());
  EXPECT_EQ(blocks().BlockPool.size(), 3u);
  for (BlockProperties* block : sliding) {
    // Pooled blocks are parked far below the scene with physics off, so they cannot touch the
    // tower.
    EXPECT_EQ(block->transform().position(), (engine::Vec3{0, -20, 0}));
    EXPECT_FALSE(block->GetRb()->IsSimulated());
  }
  // Three blocks had been created, but the number falls back to the stack count of 2. The height
  // is the two stacked blocks plus the first, hence 3.
  EXPECT_EQ(blocks().BlockCreateNum(), 2);
  EXPECT_FLOAT_EQ(blocks().BlockTotalHeight(), kBlockHeight * 3);

  // With game time stopped, the delay can run out only if it is measured in real time: still
  // closed at 1.9 s, open at 2.1 s.
  app().time().SetTimeScale(0);
  game().StartGame();
  app().StepSeconds(1.9);
  EXPECT_FALSE(blocks().BlockCreateAllow());
  app().StepSeconds(0.2);
  EXPECT_TRUE(blocks().BlockCreateAllow());
  app().time().SetTimeScale(1);
  UntilSpawn();
  EXPECT_FLOAT_EQ(blocks().activeBlock->transform().position().y, kBlockHeight * 3);
}

TEST_F(BlockManagerTest, BlocksAfterNumberTwentyComeFromThePoolOldestFirst) {
  data_.level = UniformLevels(0.2f, 0.2f, 4.0f, 4.0f);
  Build();
  StartPlaying();
  // Runs from 0 to the limit of 20 inclusive, which makes 21 spawns, all of them new objects.
  for (int n = 0; n <= BlockManager::kNewBlockLimit; ++n) UntilSpawn();
  EXPECT_EQ(blocks().BlockCreateNum(), 21);
  const int copies = BlockObjects();  // the first block and blocks 0 to 20
  EXPECT_EQ(copies, 22);

  // The front of the sliding list was created first, so it enters the pool first and must be the
  // first to leave it.
  const auto oldest = Moving().front();
  game().GameOver();
  // A stack of 21 puts the next block number past the limit, so it has to come from the pool.
  PlayerController::PlayerStackProperty().SetValue(21);
  game().ContinueGame();
  game().StartGame();
  app().StepSeconds(2.1);
  UntilSpawn();
  EXPECT_EQ(BlockObjects(), copies);
  EXPECT_EQ(blocks().activeBlock.get(), oldest);
  // Reuse must undo the parking: physics on again, the stood-on mark cleared, and a height for 21
  // stacked blocks plus the first.
  EXPECT_TRUE(oldest->GetRb()->IsSimulated());
  EXPECT_FALSE(oldest->CharaOn);
  EXPECT_FLOAT_EQ(oldest->transform().position().y, kBlockHeight * 22);
}

// A block due at the character sooner than minArrivalGap after the previous one comes to rest
// starts farther out, just far enough, at its drawn speed; with no gap set, or waits long enough,
// every block starts at the edge.
struct SpacingCase {
  // Seconds between spawns; the same value is used for both bounds, so nothing about the timing is
  // random.
  float wait;
  float gap;
  bool pushed;  // whether some block has to start beyond the edge
};

class BlockSpacingTest : public BlockManagerTest,
                         public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(BlockSpacingTest, ABlockDueTooSoonAfterThePreviousRestStartsFartherOut) {
  const SpacingCase c = GetParam();
  data_.level = UniformLevels(c.wait, c.wait, 4.0f, 4.0f);
  data_.level.minArrivalGap = c.gap;
  Build();
  StartPlaying();
  // Far in the past, so the first block has no earlier rest to keep its distance from.
  double previousRest = -1e9;
  bool anyPushed = false;
  for (int n = 0; n < 6; ++n) {
    UntilSpawn();
    const BlockProperties& block = *blocks().activeBlock;
    const float speed = blocks().activeBlockMovement->speed;
    EXPECT_FLOAT_EQ(speed, 4.0f);
    const double now = app().time().time();
    const float distance = std::fabs(block.transform().position().x);
    // The character is reached before the centre, so the reach distance is taken off the way. The
    // rest time below uses the full distance.
    const double arrival = now + (distance - blocks().ReachDistance(block)) / speed;
    ASSERT_GE(distance, 5 - 1e-4f);
    // From the edge at speed 4 a block rests after 1.25 s. With wait 0.3 and gap 0.5 the next may
    // arrive 1.75 s after the first spawn, so it has 1.45 s to move and starts 5.8 units plus the
    // reach distance out.
    if (distance > 5 + 1e-4f) {
      anyPushed = true;
      EXPECT_NEAR(arrival, previousRest + c.gap, 1e-3) << "block " << n << " pushed too far";
    }
    // Without a gap there is no lower limit on the arrival.
    if (c.gap > 0) {
      EXPECT_GE(arrival, previousRest + c.gap - 1e-3) << "block " << n;
    }
    previousRest = now + distance / speed;
    EXPECT_NEAR(blocks().LastRestTime(), previousRest, 1e-3);
  }
  EXPECT_EQ(anyPushed, c.pushed);
}

// The short wait with a gap forces pushes. The same wait without a gap, and the 2 s wait with one,
// must leave every block at the edge.
INSTANTIATE_TEST_SUITE_P(Gaps, BlockSpacingTest,
                         ::testing::Values(SpacingCase{0.3f, 0.5f, true},
                                           SpacingCase{0.3f, 0, false},
                                           SpacingCase{2.0f, 0.5f, false}));

TEST_F(BlockManagerTest, TheChosenSkinIsWornAndABadIndexIsResetToZero) {
  struct Case {
    int stored;
    int worn;
  };
  for (const Case c : {Case{1, 1}, Case{2, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    Build();
    app().saveStore().SaveInt(CharacterManager::CURRENT_BLOCK_KEY, c.stored);
    app().saveStore().SaveMap(CharacterManager::kBlockUnlockKey, {{0, false}, {1, true}});
    StartPlaying();
    UntilSpawn();
    const engine::SpritePtr skin = data_.blocks.Items[c.worn].img;
    EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_BLOCK_KEY, -9), c.worn);
    EXPECT_EQ(blocks().activeBlock->GetSpRdr()->sprite, skin);
    EXPECT_EQ(blocks().firstBlock->GetSpRdr()->sprite, skin);
    EXPECT_EQ(blocks().BlockEffectList.front()->_spRdr->sprite, skin);
    EXPECT_EQ(blocks().BlockEffectList.size(), 7u);
  }
}

}  // namespace
}  // namespace game::testing
