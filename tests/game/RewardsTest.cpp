// The game-over screen's offers, the coin reward screen and the daily reward on a small scene
// with the scripted services: what each set-up shows, what each gift credits and when, and that
// rewarded ads credit only their own request, once, and never reach a screen that has gone.
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "RecordingSaveStore.h"
#include "SceneFixture.h"
#include "core/CoinManager.h"
#include "engine/LocalClock.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/services/ScriptedServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "screens/CoinDirection.h"
#include "screens/CoinGetUICtr.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"
#include "services/AdDisplayer.h"

namespace game::testing {
namespace {

using std::chrono::seconds;

class RewardsTest : public SceneFixture {
 protected:
  RewardsTest() { WithoutCharacter(); }

  void Ads(const std::string& what, const std::string& answer) {
    std::string error;
    auto& services = dynamic_cast<engine::ScriptedServices&>(app().services());
    ASSERT_TRUE(services.Command({"ads", what, answer}, error)) << error;
  }
  // A fresh scene with `coins` in the wallet, played and ended, its game-over screen shown.
  void ToGameOver(int coins = 0, std::uint64_t seed = 7) {
    Build(seed);
    app().saveStore().SaveInt(CoinManager::PPK_COINS, coins);
    StartPlaying();
    game().GameOver();
    ASSERT_TRUE(Until([&] { return screen().gameObject().IsActiveInHierarchy(); }, 3));
  }
  GameOverUICtr& screen() { return *app().FindComponent<GameOverUICtr>(); }
  CoinGetUICtr& gift() { return *app().FindComponent<CoinGetUICtr>(); }
  DailyRewardController& daily() { return *DailyRewardController::Instance(); }
  // The stored balance, and the one on screen.
  int Coins() { return CoinManager::Instance()->Coins(); }
  std::string CoinText() { return app().FindComponent<UIManager>()->coinText->text; }
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->IsActiveInHierarchy(); }
  std::string Amount() { return gift().AmountText()->text; }
  long long SecondsUntil() {
    return std::chrono::duration_cast<seconds>(daily().TimeUntilReward()).count();
  }
};

TEST(RewardsRulesTest, CaptionsShowHoursAndMinutesOfTheTimeLeft) {
  // Seconds are cut, not rounded: 21570 seconds is 5 h 59 min 30 s and gives "05:59". A negative
  // time reads as zero, and hours wrap at a day, so 26 h 1 min gives "02:01".
  const std::pair<long long, const char*> cases[] = {{5 * 3600 + 59 * 60 + 30, "05:59"},
                                                     {30, "00:00"},
                                                     {0, "00:00"},
                                                     {6 * 3600, "06:00"},
                                                     {-5, "00:00"},
                                                     {26 * 3600 + 60, "02:01"}};
  for (const auto& [left, caption] : cases) {
    EXPECT_EQ(GameOverUICtr::RemainingCaption(left), caption) << left;
  }
}

TEST(RewardsRulesTest, DailyAmountsRoundDownToFives) {
  const std::pair<int, int> cases[] = {{47, 45}, {60, 60}, {30, 30}, {34, 30}, {55, 55}};
  for (const auto& [drawn, amount] : cases)
    EXPECT_EQ(DailyRewardController::RoundedReward(drawn), amount);
}

TEST_F(RewardsTest, TheDailyTimerFollowsTheStoreAndTheClock) {
  Build();
  EXPECT_TRUE(daily().CanRewardNow());
  EXPECT_EQ(SecondsUntil(), 0);
  daily().ResetNextRewardTime();
  EXPECT_FALSE(daily().CanRewardNow());
  EXPECT_EQ(SecondsUntil(), 6 * 3600 - 1 + (daily().TimeUntilReward() == std::chrono::hours(6)));
  app().localClock().Shift(-3600);
  EXPECT_EQ(SecondsUntil(), 6 * 3600);  // never more than one interval
  app().localClock().Shift(3600 + 6 * 3600);
  EXPECT_TRUE(daily().CanRewardNow());
  // Survives a reload as the one instance.
  DailyRewardController* before = &daily();
  app().LoadSceneNow("Game");
  EXPECT_EQ(&daily(), before);
}

// Stored times and clock readings across the clock's whole range (about 1678 to 2262): no
// difference overflows, and the wait is never longer than one interval, so one interval after any
// of them the reward is due.
TEST_F(RewardsTest, TheWaitStaysWithinOneIntervalAcrossTheClocksRange) {
  using namespace std::chrono;
  using TimePoint = DailyRewardController::TimePoint;
  const auto at = [](year_month_day date, hours hour = hours(0)) {
    return time_point_cast<TimePoint::duration>(sys_days{date} + hour);
  };
  constexpr long long kInterval = 6 * 3600;
  constexpr long long kDue = 0;
  const TimePoint today = at(2027y / January / 2, hours(10));
  struct Case {
    const char* name;
    TimePoint claimAt;                 // the clock at a claim, or
    std::optional<TimePoint> stored;   // a next reward time already stored
    TimePoint clock;                   // the clock afterwards
    long long minSeconds, maxSeconds;  // the wait then
  };
  const Case cases[] = {
      {"stored in 1700, clock today", today, at(1700y / January / 1), today, LLONG_MIN, kDue},
      {"stored at the earliest, clock at the end", today, TimePoint::min(), at(2262y / April / 10),
       LLONG_MIN, kDue},
      {"stored at the latest, clock today", today, TimePoint::max(), today, kInterval, kInterval},
      {"claim in 2199, clock back to 1900",
       at(2199y / December / 31),
       {},
       at(1900y / January / 1),
       kInterval,
       kInterval},
      {"claim in 2199, clock back to today",
       at(2199y / December / 31),
       {},
       today,
       kInterval,
       kInterval},
      {"claim, clock back an hour", today, {}, today - hours(1), kInterval, kInterval},
      {"claim, clock on five hours", today, {}, today + hours(5), 3600, 3600},
      {"claim, clock on six hours", today, {}, today + hours(6), LLONG_MIN, kDue},
      {"claim in 1900, clock on to 2199",
       at(1900y / January / 1),
       {},
       at(2199y / December / 31),
       LLONG_MIN,
       kDue},
      {"claim an hour before the clock ends",
       TimePoint::max() - hours(1),
       {},
       TimePoint::max() - hours(1),
       1,
       kInterval},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().localClock().Set(c.claimAt);
    if (c.stored) {
      daily().StoreNextRewardTime(*c.stored);
    } else {
      daily().ResetNextRewardTime();
    }
    app().localClock().Set(c.clock);
    EXPECT_GE(SecondsUntil(), c.minSeconds);
    EXPECT_LE(SecondsUntil(), c.maxSeconds);
    EXPECT_EQ(daily().CanRewardNow(), c.maxSeconds <= kDue);
    app().localClock().Shift(kInterval);
    EXPECT_TRUE(daily().CanRewardNow());
  }
}

TEST_F(RewardsTest, BelowOneHundredCoinsNoDrawShowsTheCapsuleButton) {
  int shownWithEnough = 0;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    for (int coins : {99, 100}) {
      ToGameOver(coins, seed);
      // The draw is read back from the screen, so the test does not depend on which seed gives
      // which number. With 99 coins the button must stay hidden even on a draw of 0.
      const bool expected = coins >= 100 && screen().LastDraw() == 0;
      EXPECT_EQ(Shown(screen()._itemGetBtn), expected) << coins << " coins, seed " << seed;
      shownWithEnough += expected;
    }
  }
  // Without a single draw of 0 every expectation above would be false, and a button that never
  // appears would pass.
  EXPECT_GT(shownWithEnough, 0);  // some draw came out 0
}

TEST_F(RewardsTest, TheFirstClaimStoresOneHundredShowsThemAfterThreeSecondsAndRevealsTheCapsule) {
  ToGameOver();
  EXPECT_TRUE(Shown(screen()._dailyRewardBtn));  // the beginner gift is still due
  screen().Btn_DailyReward();
  EXPECT_TRUE(Shown(screen()._itemGetBtn));
  EXPECT_FALSE(Shown(screen()._dailyRewardBtn));
  EXPECT_GT(SecondsUntil(), 6 * 3600 - 2);
  EXPECT_EQ(Coins(), 100);  // owed from the press
  app().StepSeconds(2.9);
  EXPECT_EQ(CoinText(), "0");
  EXPECT_FALSE(Shown(gift()._closeBtn));
  app().StepSeconds(0.2);
  EXPECT_EQ(Coins(), 100);  // shown, not credited again
  EXPECT_EQ(CoinText(), "100");
  EXPECT_TRUE(Shown(gift()._closeBtn));
  EXPECT_TRUE(Shown(gift()._adsMultiBtn));
  EXPECT_EQ(Amount(), "100");
  EXPECT_TRUE(app().saveStore().LoadBool(GameOverUICtr::kBeginnerCoinKey, false));
}

TEST_F(RewardsTest, ALaterClaimPaysAMultipleOfFiveInTheRangeAndAnEarlyPressNothing) {
  ToGameOver();
  // Set after the game-over screen is already up, so the button is still offered but the claim
  // pays a drawn amount instead of the fixed 100.
  app().saveStore().SaveBool(GameOverUICtr::kBeginnerCoinKey, true);
  screen().Btn_DailyReward();
  app().StepSeconds(3.1);
  const int paid = Coins();
  EXPECT_EQ(paid % 5, 0);
  EXPECT_GE(paid, 30);
  EXPECT_LE(paid, 60);
  gift().Btn_UIClose();
  // Calls the handler directly, past any disabled button, so it is the handler itself that must
  // refuse: no coins, and the gift screen stays closed.
  screen().Btn_DailyReward();  // not due for another six hours
  app().StepSeconds(3.1);
  EXPECT_EQ(Coins(), paid);
  EXPECT_FALSE(gift().gameObject().IsActiveInHierarchy());
}

// Every gift that moves coins, from the moment it is earned: one commit holds the coins with the
// rest of the claim, and a game closed in the middle of the gift's show keeps all of it.
TEST_F(RewardsTest, EachGiftIsOneCommitWhenEarnedAndOutlivesAClosedShow) {
  const auto laterClaims = [this] {
    app().saveStore().SaveBool(GameOverUICtr::kBeginnerCoinKey, true);
    daily().minRewardValue = daily().maxRewardValue = 45;
  };
  const std::string coins = CoinManager::PPK_COINS;
  const std::string next = DailyRewardController::NextRewardTimePPK;
  struct Case {
    const char* name;
    std::function<void()> before;  // up to the moment before the gift is earned
    std::function<void()> earn;
    std::set<std::string> keys;
    int gain;
  };
  const Case cases[] = {
      {"first daily claim",
       [this] { ToGameOver(); },
       [this] { screen().Btn_DailyReward(); },
       {GameOverUICtr::kBeginnerCoinKey, coins, next},
       100},
      {"later daily claim",
       [&] {
         ToGameOver();
         laterClaims();
       },
       [this] { screen().Btn_DailyReward(); },
       {coins, next},
       45},
      {"start screen's gift",
       [&] {
         Build();
         laterClaims();
         app().StepFrame();
       },
       [this] { engine::FindButtonByOperation(app(), "Btn_DailyGift")->Click(); },
       {next, coins},
       45},
      {"coins for an ad",
       [this] { ToGameOver(); },
       [this] {
         screen().Btn_AdsCoin();
         app().StepFrame();  // the ad completes
       },
       {coins},
       50},
      {"the double's extra",
       [this] {
         ToGameOver();
         screen().Btn_DailyReward();
         app().StepSeconds(3.1);
       },
       [this] {
         gift().Btn_MultiCoin();
         app().StepFrame();  // the ad completes
       },
       {coins},
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto disk = std::make_shared<RecordingSaveStore::Disk>();
    makeSaveStore_ = [disk] { return std::make_unique<RecordingSaveStore>(disk); };
    c.before();
    const int before = Coins();
    const size_t commits = disk->commits.size();
    c.earn();
    EXPECT_EQ(disk->commits.size(), commits + 1);
    if (disk->commits.size() > commits) {
      EXPECT_EQ(RecordingSaveStore::Keys(disk->commits[commits]), c.keys);
    }
    EXPECT_EQ(app().saveStore().LoadInt(coins, 0), before + c.gain);

    app().StepSeconds(1);  // the gift's show still runs
    app_.reset();          // the game is closed
    Build();
    app().StepFrame();
    EXPECT_EQ(Coins(), before + c.gain);
    EXPECT_EQ(CoinText(), std::to_string(before + c.gain));
    if (c.keys.count(next)) {
      EXPECT_FALSE(daily().CanRewardNow());
    }
  }
}

// A gift's show that ends early (its screen hidden before the count-up) leaves no lag behind:
// the shown balance catches up with the stored one at once, and nothing is credited twice.
TEST_F(RewardsTest, AShowHiddenEarlyShowsTheStoredBalance) {
  struct Case {
    const char* name;
    std::function<engine::GameObject&()> open;  // starts a gift of 100 and returns its screen
  };
  const Case cases[] = {
      {"coin reward screen",
       [this]() -> engine::GameObject& {
         ToGameOver();
         screen().Btn_DailyReward();
         return gift().gameObject();
       }},
      {"reward panel",
       [this]() -> engine::GameObject& {
         Build();
         app().StepFrame();
         RewardUIController& panel = *app().FindComponent<RewardUIController>();
         panel.gameObject().SetActive(true);
         panel.Reward(100);
         return panel.gameObject();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& shown = c.open();
    app().StepSeconds(1);
    EXPECT_EQ(CoinText(), "0");
    shown.SetActive(false);
    EXPECT_EQ(CoinText(), "100");
    app().StepSeconds(8);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(CoinText(), "100");
  }
}

TEST_F(RewardsTest, TheNextGameOverShowsTheTimeLeftOnADisabledButton) {
  ToGameOver();
  // Until the beginner gift is given, every set-up shows the daily button.
  daily().ResetNextRewardTime();
  app().localClock().Shift(30);  // 5 h 59 min 30 s left
  // Switching the screen off and on runs its set-up again, which is when the caption is written,
  // without playing another round. The half minute to spare keeps "05:59" steady if a little time
  // passes.
  screen().gameObject().SetActive(false);
  screen().gameObject().SetActive(true);
  ASSERT_TRUE(Shown(screen()._dailyRewardBtn));
  EXPECT_EQ(screen()._dailyRewardText->text, "05:59");
  EXPECT_FALSE(screen()._dailyRewardBtn->GetComponentInChildren<engine::Button>()->interactable);
}

TEST_F(RewardsTest, CoinsForAnAdAreFiftyWithNoDoubleAndASkipPaysNothing) {
  for (const char* outcome : {"complete", "skip"}) {
    SCOPED_TRACE(outcome);
    ToGameOver();
    Ads("rewarded", outcome);
    screen().Btn_AdsCoin();
    // The offer goes at the press, before the ad has been answered, so even a skipped ad uses it
    // up.
    EXPECT_FALSE(Shown(screen()._adsCoinBtn));
    app().StepSeconds(3.2);
    const bool completed = std::string(outcome) == "complete";
    EXPECT_EQ(Coins(), completed ? 50 : 0);
    // After a skip the gift screen never opens; after a completed ad it opens and pays about three
    // seconds later.
    EXPECT_EQ(gift().gameObject().IsActiveInHierarchy(), completed);
    if (completed) {
      EXPECT_EQ(Amount(), "50");
      EXPECT_FALSE(Shown(gift()._adsMultiBtn));
      EXPECT_TRUE(Shown(gift()._closeBtn));
    }
  }
}

// Doubling credits the gift once more; neither a later ad for coins nor one for a continue
// doubles it again.
TEST_F(RewardsTest, DoublingCreditsOnceAndOnlyForItsOwnRequest) {
  ToGameOver();
  screen().Btn_DailyReward();
  app().StepSeconds(3.1);
  ASSERT_EQ(Coins(), 100);
  gift().Btn_MultiCoin();
  // Both the double button and the amount are hidden while the ad is pending; the amount comes
  // back with the new total.
  EXPECT_FALSE(Shown(gift()._adsMultiBtn));
  EXPECT_FALSE(Shown(gift()._coinNum));
  app().StepSeconds(1.2);
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(Amount(), "200");
  EXPECT_TRUE(Shown(gift()._coinNum));
  gift().OnCompRewardedAdCoins();  // a stray second completion
  screen().Ads_Continue();         // another purpose completes
  app().StepSeconds(0.1);
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(Amount(), "200");
  // Proves that the continue ad really completed, which gives the unchanged 200 its meaning: a
  // completion did arrive and the gift screen ignored it.
  EXPECT_EQ(game().GetGameState(), GameState::Continue);
}

TEST_F(RewardsTest, ASkippedDoubleLeavesOnlyTheCloseAndALaterAdCannotAnswerIt) {
  ToGameOver();
  screen().Btn_DailyReward();
  app().StepSeconds(3.1);
  Ads("rewarded", "skip");
  gift().Btn_MultiCoin();
  app().StepSeconds(0.5);
  EXPECT_TRUE(Shown(gift()._closeBtn));
  EXPECT_FALSE(Shown(gift()._coinNum));
  Ads("rewarded", "complete");
  screen().Btn_AdsCoin();  // the game-over screen's own request, answered by its own screen
  app().StepSeconds(0.1);
  EXPECT_EQ(Coins(), 150);  // the coin gift, stored as its ad completes, and no double
  EXPECT_EQ(CoinText(), "100");
  app().StepSeconds(3.1);
  EXPECT_EQ(Coins(), 150);
  EXPECT_EQ(CoinText(), "150");
}

TEST_F(RewardsTest, AReloadWithAnAdPendingLeavesNothingToCall) {
  ToGameOver();
  screen().Ads_Continue();
  screen().Btn_AdsCoin();
  // Both requests are still open when their screen is destroyed by the load.
  app().LoadSceneNow("Game");  // the ad completes in the next frame, into the new scene
  // Longer than the three seconds a gift takes to pay, so a late credit would show in the wallet.
  app().StepSeconds(4);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(GameManager::GameCount(), 0);
  // The two events are reached through static functions and not through the scene, so a
  // subscription left by the old screen would outlive it and call into a destroyed object.
  EXPECT_EQ(AdDisplayer::CompleteRewardedAdToEarnCoins().SubscriberCount(), 0u);
  EXPECT_EQ(AdDisplayer::CompleteRewardedAdToContinueGame().SubscriberCount(), 0u);
}

TEST_F(RewardsTest, TheContinueCountsDownOverTheDimAndPlaysOn) {
  ToGameOver();
  screen().Ads_Continue();
  screen().Ads_Continue();  // a second press replaces the first request
  ASSERT_TRUE(Until([&] { return game().GetGameState() == GameState::Continue; }, 1));
  // Two presses still count as one continue, so the replaced request has not completed as well.
  EXPECT_EQ(GameManager::GameCount(), 1);
  EXPECT_FALSE(screen().gameObject().IsActiveInHierarchy());
  engine::Text& count = *screen()._reStartCountText;
  const char* const digits[] = {"3", "2", "1"};
  // Each digit is checked at the start of its second. The three steps end on the edge of the last
  // one, and the single frame after the loop carries the state over to Playing.
  for (const char* digit : digits) {
    EXPECT_EQ(count.text, digit);
    EXPECT_TRUE(count.gameObject().IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(screen()._fadeCanvas->alpha, 0.5f);
    app().StepSeconds(1);
  }
  app().StepFrame();
  EXPECT_EQ(game().GetGameState(), GameState::Playing);
  EXPECT_FALSE(count.gameObject().IsActiveInHierarchy());
  EXPECT_FALSE(screen()._fadeCanvas->gameObject().IsActiveInHierarchy());
  game().GameOver();
  ASSERT_TRUE(Until([&] { return screen().gameObject().IsActiveInHierarchy(); }, 3));
  // The continue is offered once per run: with the count at 1, the second game over withholds it.
  EXPECT_FALSE(Shown(screen()._adsContinueBtn));
  EXPECT_EQ(GameManager::GameCount(), 1);
}

TEST_F(RewardsTest, TheTripleBurstPlacesThreeEffectsApartAndRemovesEachAfterThreeSeconds) {
  // The effect has to be in the data before Build(), which makes the scene from it.
  data_.effects["coinBurst"] = engine::ParticleSettings{};
  Build();
  gift().gameObject().SetActive(true);
  CoinDirection& direction = *gift()._coinDirection;
  // The gift box's own clip bursts too; only the triple burst is counted here.
  direction.gameObject().GetComponent<engine::Animator>()->SetEnabled(false);
  // Counts particle systems in the whole scene, so the checks compare with the number found before
  // the burst.
  auto live = [&] { return app().FindComponents<engine::ParticleSystem>().size(); };
  const size_t before = live();
  direction.AdsMultiCoinBurst();
  EXPECT_EQ(live(), before + 1);
  // The bursts start at 0, about 0.2 and about 0.4 seconds; each step goes just past the next
  // start.
  app().StepSeconds(0.21);
  EXPECT_EQ(live(), before + 2);
  app().StepSeconds(0.2);
  EXPECT_EQ(live(), before + 3);
  const engine::Vec3 stage = gift().transform().position();
  std::vector<engine::Vec3> at;
  for (engine::ParticleSystem* p : app().FindComponents<engine::ParticleSystem>()) {
    // Only direct children of the gift screen are the burst's effects; other particle systems in
    // the scene hang elsewhere.
    if (p->gameObject().parent() == &gift().gameObject()) at.push_back(p->transform().position());
  }
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Positions are compared relative to the gift screen and in order, so effect i must stand at
    // offset i.
    EXPECT_NEAR(at[i].x - stage.x, direction.FxPositions()[i].x, 1e-4);
    EXPECT_NEAR(at[i].y - stage.y, direction.FxPositions()[i].y, 1e-4);
  }
  app().StepSeconds(2.62);  // 3.03 s after the first
  EXPECT_EQ(live(), before + 2);
  // Reaches 3.43 seconds. The second and third effects, started near 0.2 and 0.4, have both had
  // their three seconds by then.
  app().StepSeconds(0.4);
  EXPECT_EQ(live(), before);
}

TEST_F(RewardsTest, TheRewardPanelStoresAtOnceShowsAfterTheCountAndClosesAtAnyPress) {
  Build();
  app().StepFrame();
  RewardUIController& panel = *app().FindComponent<RewardUIController>();
  panel.gameObject().SetActive(true);
  panel.Reward(5);
  panel.Reward(50);  // refused
  EXPECT_EQ(Coins(), 5);
  app().StepSeconds(2.1);
  EXPECT_EQ(CoinText(), "0");
  EXPECT_TRUE(panel.IsRewarding());
  app().StepSeconds(0.3);  // swell done, counting
  app().StepSeconds(0.2);
  EXPECT_EQ(panel.rewardText->text, "5");
  EXPECT_EQ(CoinText(), "5");
  EXPECT_EQ(Coins(), 5);
  app().StepSeconds(0.2);
  EXPECT_TRUE(panel.congratsText->IsActiveInHierarchy());
  app().StepSeconds(3.1);
  EXPECT_FALSE(panel.IsRewarding());
  panel.Close();
  EXPECT_FALSE(panel.gameObject().IsActiveInHierarchy());

  // OK while the gift box still shakes skips the rest: the panel closes with the coins shown.
  panel.gameObject().SetActive(true);
  panel.Reward(7);
  app().StepSeconds(1);
  EXPECT_EQ(CoinText(), "5");
  panel.Close();
  EXPECT_FALSE(panel.gameObject().IsActiveInHierarchy());
  EXPECT_FALSE(panel.IsRewarding());
  EXPECT_EQ(CoinText(), "12");
  EXPECT_EQ(Coins(), 12);
}

// The start screen offers a due daily reward through the reward panel, once the beginner gift has
// been given at a game over; claiming it moves the timer on.
TEST_F(RewardsTest, TheStartScreensGiftOpensTheRewardPanelWhenADailyRewardIsDue) {
  struct Case {
    bool beginnerGiven;
    int secondsUntil;
    bool offered;
  };
  // The first case meets both conditions, and each of the others breaks just one: the beginner
  // gift not yet given, or a minute still to wait.
  for (const Case c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 60, false}}) {
    SCOPED_TRACE(::testing::Message() << c.beginnerGiven << " " << c.secondsUntil);
    Build();
    app().saveStore().SaveBool(GameOverUICtr::kBeginnerCoinKey, c.beginnerGiven);
    // Both values are stored before the first frame, because the start screen decides on its offer
    // as it opens.
    daily().StoreNextRewardTime(app().localClock().Now() + seconds(c.secondsUntil));
    app().StepFrame();  // the start screen as the scene opens
    engine::Button* gift = engine::FindButtonByOperation(app(), "Btn_DailyGift");
    EXPECT_EQ(gift != nullptr, c.offered);
    if (!gift) continue;
    gift->Click();
    RewardUIController& panel = *app().FindComponent<RewardUIController>();
    EXPECT_TRUE(panel.gameObject().IsActiveInHierarchy());
    EXPECT_TRUE(panel.IsRewarding());
    // The click itself moves the timer on, so the offer is gone at once, while the panel is still
    // counting and before the coins are checked.
    EXPECT_FALSE(daily().CanRewardNow());
    EXPECT_EQ(engine::FindButtonByOperation(app(), "Btn_DailyGift"), nullptr);
    // Outlasts the panel's whole run, so the credit has been made whatever amount was drawn.
    app().StepSeconds(8);
    EXPECT_GE(Coins(), daily().minRewardValue);
    EXPECT_LE(Coins(), daily().maxRewardValue);
    EXPECT_EQ(Coins() % 5, 0);
  }
}

}  // namespace
}  // namespace game::testing
