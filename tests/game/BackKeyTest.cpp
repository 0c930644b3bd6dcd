// The back key on the real game, by script: it closes the panel on top and only that one, holds
// still while a capsule opens or a gift is not yet credited, finishes the daily count-up before it
// closes that panel, and asks whether to exit only where no panel is open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptStates.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "engine/render/Painter.h"
#include "engine/services/DesktopServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace game::testing {
namespace {

using Json = nlohmann::json;

const std::string kToGameOver = "wait 1\npress StartGame\nwait 14\n";
const std::string kCapsule =
    "save MRLO_COINS 150\n" + kToGameOver + "press Btn_GachaUI\nframes 2\n";
// A daily gift due on the start screen (the beginner gift was given long ago).
const std::string kDailyDue =
    "save BeginnerCoin true\nsave MRLO_NEXT_DAILY_REWARD_TIME 2020-01-01T00:00:00\nwait 1\n";
const std::string kBack = "key escape\nframes 2\n";

std::string Shown(const Json& s) {
  std::string shown;
  auto add = [&shown](const char* what) {
    shown += shown.empty() ? what : std::string(" over ") + what;
  };
  if (s["services"]["alertsOpen"].get<int>() > 0) add("question");
  const Json& screens = s["screens"];
  const std::pair<const char*, const char*> panels[] = {
      {"rewardUI", "daily"},      {"_coinGetUI", "coin reward"},          {"_gachaUI", "capsule"},
      {"settingsUI", "settings"}, {"characterSelectionUI", "characters"},
  };
  for (const auto& [key, name] : panels) {
    if (screens[key] == true) add(name);
  }
  if (screens["_groupGameOverUI"] == true) add("game over");
  if (screens["_groupStartUI"] == true) add("start");
  return shown;
}

struct BackCase {
  const char* name;
  std::string setup;
  const char* before;
  const char* after;
};

TEST(BackKeyTest, ClosesThePanelOnTopOrAsksWhereNoneIsOpen) {
  const BackCase cases[] = {
      {"settings", "wait 1\npress ShowSettingsUI\n", "settings over start", "start"},
      {"characters", "wait 1\npress ShowCharacterSelectionScene\n", "characters", "start"},
      {"start screen", "wait 1\n", "start", "question over start"},
      {"title curtain over the start screen", "frames 5\n", "start", "start"},
      {"game over", kToGameOver, "game over", "question over game over"},
      {"settings over the game over", kToGameOver + "press ShowSettingsUI\n",
       "settings over game over", "game over"},
      {"capsule machine before its draw", kCapsule, "capsule over game over", "game over"},
      {"capsule machine during its draw", kCapsule + "press Btn_BoxOpenClose\nwait 1\n",
       "capsule over game over", "capsule over game over"},
      {"coin reward before its credit", kToGameOver + "press Btn_DailyReward\nwait 1\n",
       "coin reward over game over", "coin reward over game over"},
      {"coin reward once credited", kToGameOver + "press Btn_DailyReward\nwait 3.2\n",
       "coin reward over game over", "game over"},
      {"daily panel after its count-up", kDailyDue + "press Btn_DailyGift\nwait 6\n",
       "daily over start", "start"},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Json> s = ScriptStates(c.setup + "state\n" + kBack + "state\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(Shown(s[0]), c.before);
    EXPECT_EQ(Shown(s[1]), c.after);
  }
}

TEST(BackKeyTest, EachPressClosesOneThingOnly) {
  const std::vector<Json> s = ScriptStates(kToGameOver + "press ShowSettingsUI\n" + kBack +
                                           "state\n" + kBack + "state\n" + kBack + "state\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(Shown(s[0]), "game over");
  EXPECT_EQ(Shown(s[1]), "question over game over");
  // The third press cancels the question: the game goes on, nothing else closes.
  EXPECT_EQ(Shown(s[2]), "game over");
  EXPECT_EQ(s[2]["services"]["alertsShown"], 1);
  EXPECT_FALSE(s[2]["services"]["quitRequested"]);
}

TEST(BackKeyTest, TheCapsuleMachineLeftBeforeItsDrawCostsNothingAndIsOfferedAgain) {
  for (const char* leave : {"key escape\nframes 2\n", "press Btn_GachaClose\n"}) {
    SCOPED_TRACE(leave);
    const std::vector<Json> s =
        ScriptStates(kCapsule + leave + "state\npress Btn_GachaUI\nframes 2\nstate\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(Shown(s[0]), "game over");
    EXPECT_EQ(s[0]["gameOver"]["_itemGetBtn"], true);
    EXPECT_EQ(s[0]["coins"], 150);
    EXPECT_EQ(s[0]["capsule"]["prize"], nullptr);
    EXPECT_EQ(Shown(s[1]), "capsule over game over");
    EXPECT_EQ(s[1]["capsule"]["face"], "open");
  }
}

// During the draw the key is the machine's and does nothing: the draw runs to its reveal, then a
// press leaves as the close face does; the presses under the curtain that follows ask nothing.
TEST(BackKeyTest, TheDrawIsNotCutShortAndTheRevealedPrizeIsLeftByOneRestart) {
  const std::vector<Json> s =
      ScriptStates(kCapsule + "press Btn_BoxOpenClose\nframes 10\n" + kBack + "wait 4\nstate\n" +
                   kBack + kBack + "wait 1.5\nstate\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(Shown(s[0]), "capsule over game over");
  EXPECT_EQ(s[0]["capsule"]["face"], "close");
  EXPECT_EQ(s[0]["coins"], 50);
  EXPECT_EQ(s[0]["services"]["alertsShown"], 0);
  EXPECT_EQ(Shown(s[1]), "start");
  EXPECT_EQ(s[1]["services"]["alertsShown"], 0) << "the presses under the curtain asked nothing";
}

// The daily panel's coins are saved when it opens: Back during the count-up shows them all at
// once, in the panel and the balance, and the next press closes; OK closes at any moment.
TEST(BackKeyTest, TheDailyCountUpIsFinishedByBackAndSkippedByOk) {
  const std::vector<Json> s = ScriptStates(
      kDailyDue + "press Btn_DailyGift\nwait 2.3\nstate\n" + kBack + "state\n" + kBack + "state\n" +
      "clock +21600\nwait 1.1\nstate\npress Btn_DailyGift\nwait 0.5\n" +
      "press RewardUIClose\nframes 2\nstate\n");
  ASSERT_EQ(s.size(), 5u);
  const int stored = s[0]["coins"];
  ASSERT_GT(stored, 0);
  EXPECT_EQ(s[0]["texts"]["coinText"], "0") << "counting";
  EXPECT_EQ(Shown(s[1]), "daily over start");
  EXPECT_EQ(s[1]["texts"]["coinText"], std::to_string(stored));
  EXPECT_EQ(Shown(s[2]), "start");
  // A reward falling due while the start screen is up offers its gift without a restart.
  EXPECT_EQ(s[3]["daily"]["canReward"], true);
  EXPECT_EQ(s[3]["screens"]["rewardUI"], false);
  EXPECT_EQ(Shown(s[4]), "start");
  EXPECT_GT(s[4]["coins"].get<int>(), stored);
  EXPECT_EQ(s[4]["texts"]["coinText"], std::to_string(s[4]["coins"].get<int>()));
}

// Records the texts an overlay draws, with their fonts.
class FontPainter final : public engine::Painter {
 public:
  void DrawSprite(const engine::Sprite&, engine::Rect, float, engine::Vec2, engine::Color,
                  float) override {}
  void FillRect(engine::Rect, engine::Color) override {}
  void DrawText(std::string_view text, const engine::TextStyle& style, engine::Rect) override {
    texts.emplace_back(text, style.font ? style.font->path : "");
  }
  int Width() const override { return 640; }
  int Height() const override { return 1136; }

  std::vector<std::pair<std::string, std::string>> texts;  // text, font file ("" = default)
};

// The window's services on the real game: the views and the exit question are overlays of
// their own, drawn in the game.
class DesktopBackKeyTest : public ::testing::Test {
 protected:
  void Start(const std::string& language) {
    SessionOptions options;
    options.seed = 5;
    options.language = language;
    options.desktopServices = true;
    session_ = std::make_unique<GameSession>(options);
    app().StepSeconds(1.5);
  }
  void Back() {
    app().input().KeyDown(engine::Key::Escape);
    app().StepFrame();
    app().input().KeyUp(engine::Key::Escape);
    app().StepFrame();
    app().StepFrame();
  }
  engine::Application& app() { return session_->app(); }
  engine::DesktopServices& services() {
    return dynamic_cast<engine::DesktopServices&>(app().services());
  }

  std::unique_ptr<GameSession> session_;
};

TEST_F(DesktopBackKeyTest, AViewClosesAloneAndTheQuestionComesNext) {
  Start("en");
  for (const char* view : {"ShowLeaderboardUI", "ShowAchievementsUI"}) {
    SCOPED_TRACE(view);
    engine::Button* button = engine::FindButtonByOperation(app(), view);
    ASSERT_NE(button, nullptr);
    button->Click();
    app().StepFrame();
    ASSERT_TRUE(services().gameService().IsViewOpen());
    Back();
    EXPECT_FALSE(services().gameService().IsViewOpen());
    EXPECT_FALSE(services().nativeAlert().IsOpen());
  }
  Back();
  EXPECT_TRUE(services().nativeAlert().IsOpen());
  Back();
  EXPECT_FALSE(services().nativeAlert().IsOpen());
  EXPECT_FALSE(app().IsQuitRequested());
}

TEST_F(DesktopBackKeyTest, TheQuestionSpeaksTheDevicesLanguageInItsFont) {
  struct Case {
    const char* language;
    const char* title;
    const char* yes;
    const char* font;  // part of the font file's path
  };
  const Case cases[] = {
      {"en", "Exit Game", "Yes", "DejaVu"},
      {"ja", "ゲーム終了", "はい", "Noto"},
      {"ru", "Выход из игры", "Да", "DejaVu"},
      {"zh-Hant", "離開遊戲", "是", "Noto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Start(c.language);
    Back();
    ASSERT_TRUE(services().nativeAlert().IsOpen());
    FontPainter painter;
    services().Draw(painter);
    for (const std::string text : {c.title, c.yes}) {
      const auto drawn = std::find_if(painter.texts.begin(), painter.texts.end(),
                                      [&text](const auto& t) { return t.first == text; });
      ASSERT_NE(drawn, painter.texts.end()) << text;
      EXPECT_THAT(drawn->second, ::testing::HasSubstr(c.font)) << text;
    }
  }
}

}  // namespace
}  // namespace game::testing
