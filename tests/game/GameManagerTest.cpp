// The state machine: the phases, their events, continues and the restart by scene reload.
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "screens/CommonUI.h"

namespace game::testing {
namespace {

using Change = std::pair<GameState, GameState>;

class GameManagerTest : public SceneFixture {
 protected:
  // Each test calls this at the point where its log should begin, since changes made before the
  // subscription are not logged. The event passes the new state first, so a pair reads {new, old}.
  void Record() {
    GameManager::GameStateChanged().Subscribe(
        [this](GameState next, GameState old) { changes_.emplace_back(next, old); });
  }
  std::vector<Change> changes_;
};

TEST_F(GameManagerTest, EntersPrepareHalfASecondAfterTheFirstFrameWithOneEvent) {
  Build();
  Record();
  app().StepFrame();  // the first frame: set-up runs
  const double firstFrame = app().time().time();
  // The margin absorbs rounding in the summed frame times. Without it, a clock a hair short of the
  // half second would run the loop once more and expect Init on a frame that may already be
  // Prepare.
  while (app().time().time() < firstFrame + 0.5 - 1e-6) {
    EXPECT_EQ(game().GetGameState(), GameState::Init);
    app().StepFrame();
  }
  EXPECT_EQ(game().GetGameState(), GameState::Prepare);
  EXPECT_EQ(changes_, (std::vector<Change>{{GameState::Prepare, GameState::Init}}));
  EXPECT_EQ(app().TargetFrameRate(), 60);
}

TEST_F(GameManagerTest, AStartBeforeTheTitleIsReadyMakesItReadyFirstAndIsNotUndoneByIt) {
  Build();
  app().StepFrame();
  Record();
  game().StartGame();  // still Init: the title's delayed step is pending
  app().StepSeconds(0.6);
  EXPECT_EQ(game().GetGameState(), GameState::Playing);
  EXPECT_EQ(changes_, (std::vector<Change>{{GameState::Prepare, GameState::Init},
                                           {GameState::Playing, GameState::Prepare}}));
  EXPECT_TRUE(blocks().BlockCreateAllow());  // the stream starts as from the title
}

TEST_F(GameManagerTest, SettingTheCurrentStateAgainFiresNothing) {
  Build();
  StartPlaying();
  // Subscribed once play has begun, so the log leaves out the changes that led there. Of the three
  // calls below, only the first GameOver alters the state.
  Record();
  game().StartGame();
  game().GameOver();
  game().GameOver();
  EXPECT_EQ(changes_, (std::vector<Change>{{GameState::GameOver, GameState::Playing}}));
}

TEST_F(GameManagerTest, PlayerDeathEndsTheRun) {
  Build();
  StartPlaying();
  PlayerController::CharaDead();
  // No frame is stepped after the death, so the state has to change within the call itself.
  EXPECT_EQ(game().GetGameState(), GameState::GameOver);
  EXPECT_FALSE(PlayerController::isPlay());
}

TEST_F(GameManagerTest, ContinueCountsAndStartGameComesFromContinue) {
  Build();
  StartPlaying();
  game().GameOver();
  Record();
  game().ContinueGame();
  EXPECT_EQ(GameManager::GameCount(), 1);
  game().StartGame();
  EXPECT_EQ(changes_, (std::vector<Change>{{GameState::Continue, GameState::GameOver},
                                           {GameState::Playing, GameState::Continue}}));
  game().GameOver();
  EXPECT_EQ(GameManager::GameCount(), 1);  // stays until a restart
}

TEST_F(GameManagerTest, RestartZeroReloadsOnTheNextFrameWithAFreshMachine) {
  Build();
  StartPlaying();
  game().GameOver();
  game().ContinueGame();
  // Kept only to compare addresses after the reload, never to reach the old object.
  GameManager* before = &game();
  game().RestartGame(0);
  // The continue above had raised the count to 1; it is back to 0 as soon as the call returns,
  // before the scene reloads.
  EXPECT_EQ(GameManager::GameCount(), 0);
  app().StepFrame();  // the routine's wait ends; the reload happens at the end of this frame
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_NE(GameManager::Instance(), before);
  EXPECT_EQ(game().GetGameState(), GameState::Init);
  EXPECT_EQ(GameManager::GameCount(), 0);
}

TEST_F(GameManagerTest, RestartFadesTheCurtainInThenTheReloadRevealsTheGame) {
  Build();
  StartPlaying();
  app().StepSeconds(1.1);  // the reveal is over: curtain hidden at alpha 0
  CommonUI* curtain = CommonUI::Instance();
  ASSERT_NE(curtain, nullptr);
  EXPECT_FALSE(curtain->_canvas->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(curtain->_canvasGroup->alpha, 0);

  const float fade = curtain->fadeSeconds;
  const float wait = curtain->revealWait;
  game().RestartGame(fade);
  app().StepSeconds(fade / 2);
  EXPECT_TRUE(curtain->_canvas->gameObject().activeSelf());
  const float halfway = curtain->_canvasGroup->alpha;
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 1.0f);
  app().StepSeconds(fade / 2 + 0.05);  // reloaded; the kept curtain replays its reveal
  // Unlike the GameManager, the curtain is the same object after the reload.
  EXPECT_EQ(CommonUI::Instance(), curtain);
  EXPECT_FLOAT_EQ(curtain->_canvasGroup->alpha, 1);
  // With the 0.05 s already spent past the fade, this stops at wait - 0.05, just before the reveal
  // begins. The last step then ends 0.1 s after a reveal of length fade.
  app().StepSeconds(wait - 0.1);
  EXPECT_FLOAT_EQ(curtain->_canvasGroup->alpha, 1);  // the reveal waits first
  app().StepSeconds(0.1 + fade + 0.05);
  EXPECT_FALSE(curtain->_canvas->gameObject().activeSelf());
}

TEST_F(GameManagerTest, AQuickRestartFadesTheSkyAloneAndRevealsWithoutAHoldLettingTapsThrough) {
  Build();
  StartPlaying();
  app().StepSeconds(1.1);
  CommonUI* curtain = CommonUI::Instance();
  ASSERT_NE(curtain, nullptr);
  engine::CanvasGroup& group = *curtain->_canvasGroup;
  engine::GameObject& title = curtain->_titleImg->gameObject();
  const float quick = curtain->quickFadeSeconds;
  ASSERT_LT(quick, curtain->fadeSeconds);

  game().RestartGame(quick, /*quickCurtain=*/true);
  app().StepSeconds(quick / 2);
  EXPECT_TRUE(curtain->_canvas->gameObject().activeSelf());
  EXPECT_FALSE(title.activeSelf());
  EXPECT_TRUE(group.blocksRaycasts);  // the game-over screen takes no second tap meanwhile
  EXPECT_GT(group.alpha, 0.2f);
  EXPECT_LT(group.alpha, 1.0f);
  app().StepSeconds(quick / 2 + 0.02);  // reloaded: the quick reveal begins at once
  EXPECT_EQ(CommonUI::Instance(), curtain);
  EXPECT_FALSE(group.blocksRaycasts);
  app().StepSeconds(quick / 2);
  EXPECT_LT(group.alpha, 0.8f);
  app().StepSeconds(quick / 2 + 0.05);
  EXPECT_FALSE(curtain->_canvas->gameObject().activeSelf());
  EXPECT_TRUE(title.activeSelf());
  EXPECT_TRUE(group.blocksRaycasts);

  // The next restart without the quick curtain shows the title's full reveal again.
  game().RestartGame(curtain->fadeSeconds);
  app().StepSeconds(curtain->fadeSeconds + 0.05);
  EXPECT_TRUE(title.activeSelf());
  app().StepSeconds(curtain->revealWait - 0.1);
  EXPECT_FLOAT_EQ(group.alpha, 1);
  EXPECT_TRUE(group.blocksRaycasts);
}

TEST_F(GameManagerTest, ASecondCopyDestroysItselfAndNeverJoinsTheFlow) {
  Build();
  GameManager* first = &game();
  engine::GameObject& extra =
      app().Spawn("Extra", [](engine::GameObject& o) { o.AddComponent<GameManager>(); });
  // Turns false once the object is destroyed, which the plain reference could not tell.
  const engine::Ref<engine::GameObject> extraRef(&extra);
  EXPECT_EQ(GameManager::Instance(), first);
  // Taken after the spawn and before the frame, so a copy that had subscribed at once and left on
  // its destruction would lower the count.
  const size_t subscribers = PlayerController::PlayerDiedCall().SubscriberCount();
  app().StepFrame();
  EXPECT_FALSE(extraRef);
  EXPECT_EQ(PlayerController::PlayerDiedCall().SubscriberCount(), subscribers);
}

}  // namespace
}  // namespace game::testing
