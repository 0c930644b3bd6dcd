// The screen groups follow the game state; the header texts follow the score and the wallet.
#include "PhoneSession.h"
#include "SceneFixture.h"
#include "app/GameSession.h"
#include "core/CoinManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/Breathing.h"
#include "screens/CommonUI.h"
#include "screens/TapHint.h"
#include "screens/UIManager.h"
#include "services/AppInfo.h"

namespace game::testing {
namespace {

class ScreensTest : public SceneFixture {
 protected:
  ScreensTest() { WithoutCharacter(); }
  UIManager& ui() { return *app().FindComponent<UIManager>(); }
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o->activeSelf(); }
};

TEST_F(ScreensTest, HeaderTextsFollowTheManagersAndTheScoreShowsOnlyInPlay) {
  Build();
  app().saveStore().SaveInt(ScoreManager::HIGHSCORE, 12);
  app().saveStore().SaveInt(CoinManager::PPK_COINS, 7);
  app().StepFrame();
  EXPECT_EQ(ui().bestScore->text, "12");
  EXPECT_EQ(ui().coinText->text, "7");
  EXPECT_EQ(ui().score->text, "0");
  EXPECT_FALSE(ui().score->gameObject().activeSelf());
  EXPECT_TRUE(Shown(ui()._groupStartUI));
  EXPECT_TRUE(Shown(ui()._groupHeaderUI));

  StartPlaying();
  EXPECT_TRUE(ui().score->gameObject().activeSelf());
  EXPECT_FALSE(Shown(ui()._groupStartUI));
  ScoreManager::Instance()->AddScore(15);
  CoinManager::Instance()->AddCoins(1234);
  EXPECT_EQ(ui().score->text, "15");
  EXPECT_EQ(ui().bestScore->text, "15");
  EXPECT_EQ(ui().coinText->text, "1241");  // no digit grouping
}

TEST_F(ScreensTest, TheStartButtonSwellsWhileTheStartScreenWaitsAndRestsWhenHidden) {
  Build();
  app().StepFrame();
  engine::GameObject& start = *ui()._groupStartUI->FindChild("Btn_StartGame");
  const Breathing& breath = *start.GetComponent<Breathing>();
  float low = 10, high = 0;
  for (double t = 0; t < 2 * breath.seconds; t += app().FrameLength()) {
    app().StepFrame();
    low = std::min(low, start.transform().localScale().x);
    high = std::max(high, start.transform().localScale().x);
  }
  EXPECT_NEAR(low, 1, 0.01);
  EXPECT_NEAR(high, breath.scale, 0.01);
  game().StartGame();
  app().StepSeconds(0.3);
  EXPECT_FLOAT_EQ(start.transform().localScale().x, 1);
}

TEST_F(ScreensTest, TheGameOverGroupOpensAfterOnePointTwoRealSecondsEvenWhenTimeStands) {
  Build();
  StartPlaying();
  game().GameOver();
  app().time().SetTimeScale(0);
  app().StepSeconds(1.15);
  EXPECT_FALSE(Shown(ui()._groupGameOverUI));
  app().StepSeconds(0.1);
  EXPECT_TRUE(Shown(ui()._groupGameOverUI));
}

TEST_F(ScreensTest, TheCurtainShowsTheEnglishTitleForEveryLanguageButJapanese) {
  const std::pair<const char*, bool> languages[] = {{"en", false},   {"ja", true}, {"de", false},
                                                    {"ja-JP", true}, {"JA", true}, {"jv", false}};
  for (const auto& [language, japanese] : languages) {
    SCOPED_TRACE(language);
    language_ = language;
    Build();
    EXPECT_EQ(CommonUI::Instance()->_titleImg->sprite,
              japanese ? data_.sprites.title : data_.sprites.titleEn);
  }
}

TEST_F(ScreensTest, TheAppInfoOutlivesReloadsAndCompletesItsLinksOnce) {
  Build();
  app().StepFrame();
  AppInfo* info = AppInfo::Instance();
  ASSERT_NE(info, nullptr);
  const std::string twitter = info->TWITTER_LINK;
  EXPECT_EQ(twitter, "https://twitter.com/[YOUR_TWITTER_PAGE_NAME]");
  game().RestartGame(0);
  app().StepFrames(3);
  EXPECT_EQ(AppInfo::Instance(), info);  // the reloaded scene's copy went
  EXPECT_EQ(app().FindComponents<AppInfo>().size(), 1u);
  EXPECT_EQ(info->TWITTER_LINK, twitter);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// On a phone with a notch the settings panel keeps inside the safe rectangle, while its dimming
// reaches every edge of the screen.
TEST(SettingsLayoutTest, TheDimmingCoversTheWholeScreenAndThePanelTheSafeArea) {
  const SessionOptions options = PhoneOptions({1080, 2340, {0, 80, 1080, 2200}});
  GameSession session(options);
  session.app().StepFrame();
  UIManager& ui = *session.app().FindComponent<UIManager>();
  ui.ShowSettingsUI();
  const engine::Rect dim = engine::PlaceUi(*ui.settingsUI).rect;
  EXPECT_EQ(dim, (engine::Rect{0, 0, 1080, 2340}));
  const engine::Rect panel = engine::PlaceUi(*ui.settingsUI->FindChild("Panel")).rect;
  EXPECT_GE(panel.y, 2340 - 80 - 2200);
  EXPECT_LE(panel.y + panel.height, 2340 - 80);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Swung out between its shows, the stack board is out of sight on short and tall screens alike.
TEST(StackBoardLayoutTest, TheHiddenBoardStaysAboveTheView) {
  for (const engine::Screen screen : {engine::Screen{640, 1136, {0, 0, 640, 1136}},
                                      engine::Screen{1080, 2340, {0, 80, 1080, 2200}},
                                      engine::Screen{1440, 3200, {0, 0, 1440, 3200}}}) {
    SCOPED_TRACE(screen.height);
    const SessionOptions options = PhoneOptions(screen);
    GameSession session(options);
    session.app().StepFrames(2);
    const engine::Camera* camera = engine::Camera::Main(session.app());
    const engine::GameObject* face = session.app().FindObject("StackNumBoard")->FindChild("Face");
    const engine::Rect board = face->GetComponent<engine::SpriteRenderer>()->bounds();
    const engine::Rect view = camera->ViewRect();
    EXPECT_GT(board.y, view.y + view.height) << "the board reaches into the view";
  }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

class TapHintTest : public SceneFixture {
 protected:
  engine::GameObject& hint() { return *app().FindObject("MainCanvas")->FindChild("TapHint"); }
  int Runs() { return app().saveStore().LoadInt(TapHint::kRunsKey, 0); }
};

// In the first runs the hint shows from the start of play until the first jump, which is
// counted; a continue's return to play shows nothing, and after three counted runs it is gone.
TEST_F(TapHintTest, ShowsUntilTheFirstJumpOfAPlayersFirstRuns) {
  Build();
  StartPlaying();
  EXPECT_TRUE(hint().IsActiveInHierarchy());
  Tap();  // before the character is live: no jump, the hint stays
  EXPECT_TRUE(hint().IsActiveInHierarchy());
  ASSERT_TRUE(Until([] { return PlayerController::isPlay(); }, 3));
  Tap();
  EXPECT_FALSE(hint().IsActiveInHierarchy());
  EXPECT_EQ(Runs(), 1);

  game().GameOver();
  game().ContinueGame();
  game().StartGame();
  EXPECT_FALSE(hint().IsActiveInHierarchy());

  // A run that ends before its first jump hides the hint and counts nothing.
  Build();
  StartPlaying();
  ASSERT_TRUE(hint().IsActiveInHierarchy());
  game().GameOver();
  EXPECT_FALSE(hint().IsActiveInHierarchy());
  EXPECT_EQ(Runs(), 0);

  for (int runs : {2, 3}) {
    Build();
    app().saveStore().SaveInt(TapHint::kRunsKey, runs);
    StartPlaying();
    EXPECT_EQ(hint().IsActiveInHierarchy(), runs < 3) << runs;
  }
}

}  // namespace
}  // namespace game::testing
