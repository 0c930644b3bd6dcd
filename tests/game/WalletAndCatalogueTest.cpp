// The saved numbers and flags: best score and coin balance, and the catalogue's unlock maps.
#include "SceneFixture.h"
#include "collection/SelectItem.h"
#include "core/CoinManager.h"

namespace game::testing {
namespace {

class WalletTest : public SceneFixture {
 protected:
  engine::SaveStore& store() { return app().saveStore(); }
};

TEST_F(WalletTest, AnEmptyStoreStartsAtZeroAndAnnouncesIt) {
  Build();
  int best = -1, coins = -1;
  ScoreManager::HighscoreUpdated().Subscribe([&](int v) { best = v; });
  CoinManager::CoinsUpdated().Subscribe([&](int v) { coins = v; });
  app().StepFrame();
  EXPECT_EQ(best, 0);
  EXPECT_EQ(coins, 0);
  EXPECT_FALSE(store().HasKey(ScoreManager::HIGHSCORE));  // reading never writes the default
}

TEST_F(WalletTest, TheBestScoreIsSavedOnlyWhilePassingIt) {
  Build();
  store().SaveInt(ScoreManager::HIGHSCORE, 3);
  app().StepFrame();
  ScoreManager& score = *ScoreManager::Instance();
  int announced = 0;
  ScoreManager::HighscoreUpdated().Subscribe([&](int) { ++announced; });
  score.AddScore(3);  // equal: nothing
  EXPECT_EQ(announced, 0);
  score.AddScore(1);
  score.AddScore(2);
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(store().LoadInt(ScoreManager::HIGHSCORE, 0), 6);
  score.UpdateHighScore(5);  // lower: nothing
  EXPECT_EQ(score.HighScore(), 6);
}

TEST_F(WalletTest, CoinsAreSavedAtEveryChangeAndMayGoNegative) {
  Build();
  store().SaveInt(CoinManager::PPK_COINS, 40);
  app().StepFrame();
  CoinManager& wallet = *CoinManager::Instance();
  wallet.AddCoins(3);
  EXPECT_EQ(store().LoadInt(CoinManager::PPK_COINS, 0), 43);
  wallet.RemoveCoins(100);
  EXPECT_EQ(wallet.Coins(), -57);
  EXPECT_EQ(store().LoadInt(CoinManager::PPK_COINS, 0), -57);
}

TEST_F(WalletTest, UnlockMapsAreFilledToTheTablesAndNeverLoseFlags) {
  struct Case {
    std::map<int, bool> stored;  // empty = absent
    size_t items;
    std::map<int, bool> expected;
  };
  const Case cases[] = {
      {{}, 3, {{0, false}, {1, false}, {2, false}}},
      {{{0, false}, {1, true}}, 4, {{0, false}, {1, true}, {2, false}, {3, false}}},
      {{{0, false}, {1, true}, {2, true}}, 2, {{0, false}, {1, true}, {2, true}}},  // shrank
  };
  for (const Case& c : cases) {
    data_.blocks.Items.resize(c.items, data_.blocks.Items.front());
    Build();
    if (!c.stored.empty()) store().SaveMap(CharacterManager::kBlockUnlockKey, c.stored);
    app().StepFrame();
    EXPECT_EQ(CharacterManager::Instance()->unlockInfoBlock, c.expected);
    EXPECT_EQ(store().LoadMap(CharacterManager::kBlockUnlockKey, {}), c.expected);
  }
}

TEST_F(WalletTest, ItemZeroIsUnlockedWhateverItsFlag) {
  Build();
  store().SaveMap(CharacterManager::kCharacterUnlockKey, {{0, false}, {1, false}});
  app().StepFrame();
  engine::GameObject& o = app().CreateObject("entries");
  auto& first = o.AddComponent<SelectCharacter>();
  auto& second = o.AddComponent<SelectCharacter>();
  second.sequenceNumber = 1;
  EXPECT_TRUE(first.IsUnlocked());
  EXPECT_FALSE(second.IsUnlocked());
  CharacterManager::Instance()->unlockInfoChara[1] = true;
  EXPECT_TRUE(second.IsUnlocked());
  EXPECT_EQ(second.ItemName(), "Two");
}

}  // namespace
}  // namespace game::testing
