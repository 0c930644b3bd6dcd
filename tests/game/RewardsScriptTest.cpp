// The game-over screen's offers as a player reaches them, by script on the real game: the
// rewarded continue end to end, the daily caption after moving the clock, and a layout check
// that keeps every shown button clear of the others and of the banner strip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "PhoneSession.h"
#include "ScriptStates.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/CoinGetUICtr.h"
#include "screens/GameOverUICtr.h"

namespace game::testing {
namespace {

TEST(RewardsScriptTest, TheContinueKeepsTheRunCountsDownAndIsNotOfferedAgain) {
  std::string err;
  const auto lines = ScriptStates(
      "wait 1\npress StartGame\nbot perfect\nwait 12\nbot off\nwait 14\nstate\n"
      "press Ads_Continue\nframes 2\nstate\nwait 1\nstate\nwait 2.1\nstate\n"
      "bot perfect\nwait 8\nbot off\nstate\nwait 16\nstate\n",
      &err);
  ASSERT_EQ(lines.size(), 6u) << err;
  const auto& over = lines[0];
  ASSERT_EQ(over["state"], "GameOver");
  ASSERT_GT(over["stack"], 0);
  EXPECT_EQ(over["gameOver"]["_adsContinueBtn"], true);
  const auto& counting = lines[1];
  EXPECT_EQ(counting["state"], "Continue");
  EXPECT_EQ(counting["gameOver"]["countdown"], "3");
  EXPECT_EQ(counting["screens"]["_groupGameOverUI"], false);
  for (const char* kept : {"score", "stack", "level"})
    EXPECT_EQ(counting[kept], over[kept]) << kept;
  for (const auto& block : counting["blocks"]) EXPECT_EQ(block["moving"], false);
  EXPECT_EQ(counting["chara"]["x"], 0);
  EXPECT_EQ(lines[2]["gameOver"]["countdown"], "2");
  EXPECT_EQ(lines[3]["state"], "Playing");
  EXPECT_EQ(lines[3]["gameOver"]["countdown"], nullptr);
  EXPECT_GT(lines[4]["stack"], over["stack"]);  // play goes on from the same tower
  const auto& again = lines[5];
  EXPECT_EQ(again["state"], "GameOver");
  EXPECT_EQ(again["gameCount"], 1);
  EXPECT_EQ(again["screens"]["_groupGameOverUI"], true);
  EXPECT_EQ(again["gameOver"]["_adsContinueBtn"], false);
}

// A claim sets the next reward six hours on; the clock then moves the caption, which says what
// the time counts down to.
TEST(RewardsScriptTest, TheDailyCaptionReadsTheTimeLeftAfterTheClockMoves) {
  std::string err;
  const auto lines = ScriptStates(
      "wait 1\npress StartGame\nwait 14\npress Btn_DailyReward\nwait 3.2\nstate\n"
      "press Btn_UIClose\npress RestartGame\nwait 1\nclock +60\npress StartGame\nwait 14\nstate\n"
      "clock +21540\nstate\n",
      &err);
  ASSERT_EQ(lines.size(), 3u) << err;
  EXPECT_EQ(lines[0]["coins"], 100);
  EXPECT_EQ(lines[0]["coinReward"]["amount"], "100");
  // Once the beginner gift is given the daily button shows on about half of the game overs.
  if (lines[1]["gameOver"]["_dailyRewardBtn"] == true) {
    EXPECT_EQ(lines[1]["gameOver"]["dailyCaption"], "Next gift in 05:58");
    EXPECT_EQ(lines[1]["gameOver"]["dailyInteractable"], false);
  }
  EXPECT_LT(lines[1]["daily"]["secondsUntil"], 6 * 3600 - 60);
  EXPECT_EQ(lines[2]["daily"]["canReward"], true);
}

class RewardsLayoutTest : public ::testing::TestWithParam<Phone> {};

// Every offer shown at once, and the coin reward screen with both its buttons.
TEST_P(RewardsLayoutTest, ShownButtonsNeitherOverlapNorSitOnTheBanner) {
  const SessionOptions options = PhoneOptions(GetParam().screen);
  GameSession session(options);
  engine::Application& app = session.app();
  app.StepSeconds(1);
  // Ending the run at once reaches the game-over screen without playing; the two seconds stepped
  // afterwards give it time to appear.
  GameManager::Instance()->StartGame();
  GameManager::Instance()->GameOver();
  app.StepSeconds(2);
  GameOverUICtr& over = *app.FindComponent<GameOverUICtr>();
  // These two offers depend on coins, the timer and a draw, so they are forced on to test the most
  // crowded layout.
  for (auto* button : {&over._itemGetBtn, &over._dailyRewardBtn}) (*button)->SetActive(true);
  CoinGetUICtr& gift = *app.FindComponent<CoinGetUICtr>();
  const float height = static_cast<float>(options.screen.height);
  const float width = static_cast<float>(options.screen.width);
  // The strip is 50 units high in the 640 by 1136 reference layout and grows with the canvas
  // scale. At a scale of 1 on a screen 1136 high, a button must end at 1086 or above.
  const float banner =
      50 * engine::CanvasScale(options.screen, {640, 1136}, 0.5f);  // reference pixels
  auto check = [&](engine::GameObject& root) {
    std::vector<engine::Button*> shown;
    for (engine::Button* b : root.GetComponentsInChildren<engine::Button>()) {
      if (b->gameObject().IsActiveInHierarchy()) shown.push_back(b);
    }
    // With fewer than two buttons the pair loop would compare nothing and pass. A failed ASSERT
    // leaves only this lambda, so the test still goes on to the next screen.
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 0; i < shown.size(); ++i) {
      const engine::Rect a = engine::PlaceUi(shown[i]->gameObject()).rect;
      EXPECT_LE(a.y + a.height, height - banner) << shown[i]->operation << " under the banner";
      EXPECT_GE(a.y, 0) << shown[i]->operation;
      EXPECT_GE(a.x, 0) << shown[i]->operation;
      EXPECT_LE(a.x + a.width, width) << shown[i]->operation;
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const engine::Rect b = engine::PlaceUi(shown[j]->gameObject()).rect;
        // Two rectangles are apart if one ends before the other begins on either axis. Touching
        // edges pass: a button from 10 to 110 is clear of one that starts at 110.
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << shown[i]->operation << " overlaps " << shown[j]->operation;
      }
    }
  };
  check(over.gameObject());
  gift.gameObject().SetActive(true);
  gift.ShowInit(45, true);
  gift.UIShow(true);
  check(gift.gameObject());
}

// The first phone has the reference proportions and the second is taller for its width, so a
// layout that fits only the reference shape fails on the second.
INSTANTIATE_TEST_SUITE_P(
    Phones, RewardsLayoutTest,
    ::testing::Values(Phone{"Reference", {640, 1136, {0, 0, 640, 1136}}},
                      Phone{"TallWithNotch", {1080, 2340, {0, 80, 1080, 2200}}}),
    [](const ::testing::TestParamInfo<Phone>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
