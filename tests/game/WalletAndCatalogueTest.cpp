// The saved numbers and flags: best score and coin balance, and the catalogue's unlock maps.
#include <gmock/gmock.h>

#include <climits>
#include <map>
#include <optional>

#include "SceneFixture.h"
#include "collection/GachaDirection.h"
#include "collection/SelectItem.h"
#include "core/CoinManager.h"

namespace game::testing {
namespace {

// Checks the saved best score, coin balance and unlock maps by playing out a start-up. Each test
// calls Build, seeds the save store where it needs an earlier state, then runs one StepFrame,
// after which the managers are expected to hold what was stored. That order matters: the seed has
// to be in the store before the frame runs. The coin and score tests then change values through
// the manager singletons and read the store back as well, so a change held only in memory fails.
class WalletTest : public SceneFixture {
 protected:
  engine::SaveStore& store() { return app().saveStore(); }
};

TEST_F(WalletTest, AnEmptyStoreStartsAtZeroAndAnnouncesIt) {
  Build();
  // Start at -1, a value neither handler should receive here, so an announcement that never comes
  // can't pass for an announced 0.
  int best = -1, coins = -1;
  // Both handlers are in place before the frame, so what is announced while it runs reaches them.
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
  // Counting starts after the frame that takes in the stored best of 3, so only changes made by
  // the calls below are counted.
  int announced = 0;
  ScoreManager::HighscoreUpdated().Subscribe([&](int) { ++announced; });
  score.AddScore(3);  // equal: nothing
  EXPECT_EQ(announced, 0);
  // The score goes 3, 4, 6 against a best of 3: the last two steps each pass it, hence two
  // announcements and a stored 6.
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
  // 43 - 100 = -57: the balance is not floored at zero, in memory or in the store.
  wallet.RemoveCoins(100);
  EXPECT_EQ(wallet.Coins(), -57);
  EXPECT_EQ(store().LoadInt(CoinManager::PPK_COINS, 0), -57);
}

// The balance and the score stop at the ends of int's range instead of wrapping round.
TEST_F(WalletTest, CoinsAndScoreHoldAtTheEndsOfTheirRange) {
  enum class Op { AddCoins, RemoveCoins, AddScore };
  struct Case {
    int start;  // the stored balance, or the score reached before `amount`
    Op op;
    int amount;
    int expected;
  };
  // Rows sit on both sides of the limits: INT_MAX - 2 plus 2 lands exactly on INT_MAX, while 5 -
  // INT_MIN would be 2147483653 and has to stop at INT_MAX. INT_MIN as an amount matters because
  // its negation does not fit an int, so removing can't simply add the negated amount.
  const Case cases[] = {
      {40, Op::AddCoins, 3, 43},
      {INT_MAX, Op::AddCoins, 1, INT_MAX},
      {INT_MAX - 1, Op::AddCoins, 5, INT_MAX},
      {0, Op::AddCoins, INT_MIN, INT_MIN},
      {INT_MIN + 3, Op::RemoveCoins, 100, INT_MIN},
      {5, Op::RemoveCoins, INT_MIN, INT_MAX},
      {-5, Op::RemoveCoins, INT_MAX, INT_MIN},
      {INT_MAX, Op::AddScore, 3, INT_MAX},
      {INT_MAX - 2, Op::AddScore, 2, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.start << " op " << static_cast<int>(c.op) << " " << c.amount);
    Build();
    // Coins start from the stored balance; a score is instead brought to `start` by a first
    // AddScore below.
    if (c.op != Op::AddScore) store().SaveInt(CoinManager::PPK_COINS, c.start);
    app().StepFrame();
    CoinManager& wallet = *CoinManager::Instance();
    ScoreManager& score = *ScoreManager::Instance();
    switch (c.op) {
      case Op::AddCoins:
        wallet.AddCoins(c.amount);
        break;
      case Op::RemoveCoins:
        wallet.RemoveCoins(c.amount);
        break;
      case Op::AddScore:
        score.AddScore(c.start);
        score.AddScore(c.amount);
        break;
    }
    if (c.op == Op::AddScore) {
      EXPECT_EQ(score.Score(), c.expected);
      EXPECT_EQ(store().LoadInt(ScoreManager::HIGHSCORE, 0), c.expected);
    } else {
      EXPECT_EQ(wallet.Coins(), c.expected);
      EXPECT_EQ(store().LoadInt(CoinManager::PPK_COINS, 0), c.expected);
    }
  }
}

// In memory a map holds exactly the table's indexes. The stored row is saved only when the fill
// added an index, and then as the map in memory; otherwise it keeps even the keys left out.
TEST_F(WalletTest, UnlockMapsAreFilledToTheTablesAndNeverLoseFlags) {
  using Flags = std::map<int, bool>;
  struct Case {
    Flags stored;  // empty = absent
    size_t items;
    Flags expected;
    std::optional<Flags> storedAfter;  // none = the same as `expected`
  };
  const Case cases[] = {
      {{}, 3, {{0, false}, {1, false}, {2, false}}, {}},
      {{{0, false}, {1, true}}, 4, {{0, false}, {1, true}, {2, false}, {3, false}}, {}},
      // Shrank: the flags beyond the table are left out, and stay stored.
      {{{0, false}, {1, true}, {2, true}},
       2,
       {{0, false}, {1, true}},
       Flags{{0, false}, {1, true}, {2, true}}},
      // Sparse maps: a true flag keeps its index, and every missing index is added locked.
      {{{0, false}, {5, true}},
       7,
       {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {6, false}},
       {}},
      {{{3, true}}, 2, {{0, false}, {1, false}}, {}},
      {{{2, true}, {3, true}, {4, true}, {5, true}},
       4,
       {{0, false}, {1, false}, {2, true}, {3, true}},
       {}},
      {{{-1, true}, {1, true}}, 3, {{0, false}, {1, true}, {2, false}}, {}},
      {{{0, false}, {1, true}, {2, true}, {9, true}},
       3,
       {{0, false}, {1, true}, {2, true}},
       Flags{{0, false}, {1, true}, {2, true}, {9, true}}},
      {{{INT_MIN, true}, {0, false}, {1, false}, {INT_MAX, true}},
       2,
       {{0, false}, {1, false}},
       Flags{{INT_MIN, true}, {0, false}, {1, false}, {INT_MAX, true}}},
  };
  for (const Case& c : cases) {
    data_.blocks.Items.resize(c.items, data_.blocks.Items.front());
    Build();
    if (!c.stored.empty()) store().SaveMap(CharacterManager::kBlockUnlockKey, c.stored);
    app().StepFrame();
    EXPECT_EQ(CharacterManager::Instance()->unlockInfoBlock, c.expected);
    EXPECT_EQ(store().LoadMap(CharacterManager::kBlockUnlockKey, {}),
              c.storedAfter.value_or(c.expected));
  }
}

// Keys outside the tables are left out at start-up in every category; the next save of a map
// (here a capsule's prize) writes only the table's indexes, and the other rows stay as they were.
TEST_F(WalletTest, AMapSavedAfterStartUpHoldsOnlyTheTablesIndexes) {
  const char* const keys[] = {CharacterManager::kCharacterUnlockKey,
                              CharacterManager::kPartsUnlockKey, CharacterManager::kBlockUnlockKey};
  const std::map<int, bool> damaged = {{-1, true}, {0, false}, {1, false}, {99, true}};
  const std::map<int, bool> clean = {{0, false}, {1, false}};
  Build();
  for (const char* key : keys) store().SaveMap(key, damaged);
  ::testing::internal::CaptureStderr();
  app().StepFrame();
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const char* key : keys) {
    EXPECT_THAT(log,
                ::testing::HasSubstr("SAVE: key \"" + std::string(key) +
                                     "\": ignored the flags of -1, 99, outside its table of 2"));
  }
  const CharacterManager& catalogue = *CharacterManager::Instance();
  for (const auto* flags :
       {&catalogue.unlockInfoChara, &catalogue.unlockInfoParts, &catalogue.unlockInfoBlock})
    EXPECT_EQ(*flags, clean);
  for (const char* key : keys) EXPECT_EQ(store().LoadMap(key, {}), damaged) << key;

  GachaDirection& machine = *app().FindComponent<GachaDirection>();
  machine.BoxOpen();
  ASSERT_TRUE(machine.LastPrize().has_value());
  const int drawn = static_cast<int>(machine.LastPrize()->category);
  for (int i = 0; i < 3; ++i) {
    const std::map<int, bool> expected =
        i == drawn ? std::map<int, bool>{{0, false}, {1, true}} : damaged;
    EXPECT_EQ(store().LoadMap(keys[i], {}), expected) << keys[i];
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
  // The flag is changed in the manager's map without saving, and the existing entry must see it at
  // its next query.
  CharacterManager::Instance()->unlockInfoChara[1] = true;
  EXPECT_TRUE(second.IsUnlocked());
  EXPECT_EQ(second.ItemName(), "Two");
}

}  // namespace
}  // namespace game::testing
