// The advertising policy on a small scene with the scripted services: the banner, interstitials
// counted over game overs, and rewarded requests that only ever answer their own purpose.
#include <iostream>
#include <sstream>

#include "SceneFixture.h"
#include "engine/services/ScriptedServices.h"
#include "services/AdDisplayer.h"

namespace game::testing {
namespace {

class AdDisplayerTest : public SceneFixture {
 protected:
  AdDisplayerTest() { WithoutCharacter(); }

  engine::ScriptedServices& services() {
    return dynamic_cast<engine::ScriptedServices&>(app().services());
  }
  void Ads(const std::string& what, const std::string& answer) {
    std::string error;
    ASSERT_TRUE(services().Command({"ads", what, answer}, error)) << error;
  }
  int Recorded(const char* key) { return services().ToJson()[key].get<int>(); }
  AdDisplayer& ads() { return *AdDisplayer::Instance(); }
  // One more game over, through a continue when the run is already over.
  void NextGameOver() {
    if (game().GetGameState() == GameState::GameOver) {
      game().ContinueGame();
      game().StartGame();
    }
    game().GameOver();
  }
};

TEST_F(AdDisplayerTest, TheBannerShowsAtTheBottomUnlessSwitchedOff) {
  for (bool shown : {true, false}) {
    Build();
    ads().showBannerAd = shown;
    app().StepFrame();
    EXPECT_EQ(services().ToJson()["banner"]["shown"], shown);
    if (shown) {
      EXPECT_EQ(services().ToJson()["banner"]["position"], "bottom");
    }
  }
}

// Interstitials always ready but at game over 6 in the second column: each comes 2 s after the
// game over that reached the count, and the count starts again there.
TEST_F(AdDisplayerTest, InterstitialsComeEveryFifthReadyGameOverTwoSecondsLate) {
  struct Case {
    int unreadyAt;  // 0: always ready
    std::vector<int> shownAfter;
  };
  for (const Case& c : {Case{0, {5, 10, 15}}, Case{5, {6, 11}}}) {
    SCOPED_TRACE(c.unreadyAt);
    Build();
    StartPlaying();
    std::vector<int> shownAfter;
    for (int n = 1; n <= 15; ++n) {
      Ads("interstitial", n == c.unreadyAt ? "unavailable" : "ready");
      const int before = Recorded("interstitialsShown");
      NextGameOver();
      app().StepSeconds(1.9);
      EXPECT_EQ(Recorded("interstitialsShown"), before) << "not before 2 s, game over " << n;
      app().StepSeconds(0.2);
      if (Recorded("interstitialsShown") > before) shownAfter.push_back(n);
    }
    EXPECT_EQ(shownAfter, c.shownAfter);
  }
}

TEST_F(AdDisplayerTest, SwitchedOffInterstitialsCountNothingAndLogNothing) {
  Build();
  ads().showInterstitialAd = false;
  StartPlaying();
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  for (int n = 0; n < 6; ++n) NextGameOver();
  std::cerr.rdbuf(old);
  EXPECT_EQ(AdDisplayer::gameCount(), 0);
  EXPECT_EQ(err.str(), "");
}

TEST_F(AdDisplayerTest, EachGameOverWritesTheCountAndAReloadDuringTheDelayShowsNone) {
  Build();
  StartPlaying();
  std::ostringstream err;
  std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
  for (int n = 0; n < 5; ++n) NextGameOver();
  std::cerr.rdbuf(old);
  EXPECT_EQ(err.str(), "gameCount1\ngameCount2\ngameCount3\ngameCount4\ngameCount5\n");
  game().RestartGame(0);
  app().StepSeconds(3);
  EXPECT_EQ(Recorded("interstitialsShown"), 0);
  EXPECT_EQ(AdDisplayer::gameCount(), 0);  // survives the reload, back at 0 from game over 5
}

TEST_F(AdDisplayerTest, ARewardedAdAnswersOnlyThePurposeItWasRequestedFor) {
  Build();
  app().StepFrame();
  int continued = 0, coins = 0;
  AdDisplayer::CompleteRewardedAdToContinueGame().Subscribe([&] { ++continued; });
  AdDisplayer::CompleteRewardedAdToEarnCoins().Subscribe([&] { ++coins; });

  ads().ShowRewardedAdToEarnCoins();
  app().StepFrame();
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(continued, 0);

  // Skipped: nothing now, and nothing when a later ad for the other purpose completes.
  Ads("rewarded", "skip");
  ads().ShowRewardedAdToEarnCoins();
  app().StepFrame();
  EXPECT_EQ(ads().PendingPurpose(), AdDisplayer::RewardPurpose::None);
  Ads("rewarded", "complete");
  ads().ShowRewardedAdToContinueGame();
  app().StepFrame();
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(continued, 1);

  // A new request replaces the pending one: both ads end, only the second purpose is answered.
  ads().ShowRewardedAdToEarnCoins();
  ads().ShowRewardedAdToContinueGame();
  app().StepFrame();
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(continued, 2);

  // Not ready: no request at all.
  Ads("rewarded", "unavailable");
  ads().ShowRewardedAdToEarnCoins();
  EXPECT_EQ(ads().PendingPurpose(), AdDisplayer::RewardPurpose::None);
}

TEST_F(AdDisplayerTest, AReloadDropsThePendingRequest) {
  Build();
  app().StepFrame();
  int coins = 0;
  AdDisplayer::CompleteRewardedAdToEarnCoins().Subscribe([&] { ++coins; });
  ads().ShowRewardedAdToEarnCoins();
  app().LoadSceneNow("Game");  // the ad ends in the next frame, after the reload
  app().StepSeconds(1);
  EXPECT_EQ(coins, 0);
  EXPECT_EQ(ads().PendingPurpose(), AdDisplayer::RewardPurpose::None);
}

}  // namespace
}  // namespace game::testing
