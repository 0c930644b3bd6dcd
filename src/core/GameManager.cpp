#include "core/GameManager.h"

#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/tween/Tweens.h"
#include "play/PlayerController.h"
#include "scenery/SoundManager.h"
#include "screens/CommonUI.h"

namespace game {
namespace {

engine::ClassLevel<GameManager::StateChangedEvent> g_stateChanged;
engine::ClassLevel<int> g_gameCount(0);

constexpr float kPrepareDelay = 0.5f;
constexpr float kGameOverSoundDelay = 0.5f;

}  // namespace

GameManager::StateChangedEvent& GameManager::GameStateChanged() {
  return *g_stateChanged;
}

int GameManager::GameCount() {
  return *g_gameCount;
}

void GameManager::Awake() {
  ClaimInstance(this);
}

void GameManager::OnDestroy() {
  ReleaseInstance(this);
}

void GameManager::OnEnable() {
  diedSubscription_ = PlayerController::PlayerDiedCall().Subscribe([this] { GameOver(); });
}

void GameManager::OnDisable() {
  // Pairs with OnEnable: the handler captures this and must not outlast the enabled component.
  PlayerController::PlayerDiedCall().Unsubscribe(diedSubscription_);
}

void GameManager::Start() {
  app().SetTargetFrameRate(targetFrameRate);
  if (ScoreManager* score = ScoreManager::Instance()) score->Reset();
  engine::Tweens::DelayedCall(gameObject(), kPrepareDelay, [this] {
    // A start pressed before the title was ready has already left Init: play goes on.
    if (gameState_ == GameState::Init) Prepare();
  });
}

void GameManager::Prepare() {
  SetGameState(GameState::Prepare);
  SoundManager* sounds = SoundManager::Instance();
  if (sounds && sounds->bg_mountain) sounds->PlayMusic(sounds->bg_mountain, true);
}

void GameManager::SetGameState(GameState state) {
  // Setting the current state again raises no event, so subscribers hear real changes only.
  if (state == gameState_) return;
  const GameState old = gameState_;
  // Stored before the event is raised, so a subscriber that calls GetGameState already reads the
  // new state.
  gameState_ = state;
  GameStateChanged().Raise(state, old);
}

void GameManager::StartGame() {
  // The start screen takes taps as soon as it shows, which after a retry can be before the
  // title's delayed step.
  if (gameState_ == GameState::Init) Prepare();
  SetGameState(GameState::Playing);
  SoundManager* sounds = SoundManager::Instance();
  if (!sounds) return;
  if (sounds->bg_mountain) sounds->StopMusic();
  if (sounds->background) sounds->PlayMusic(sounds->background, true);
}

void GameManager::GameOver() {
  // The music switches and the sound is scheduled before the event, so subscribers of the
  // game over already hear the title music.
  SoundManager* sounds = SoundManager::Instance();
  if (sounds && sounds->background) {
    sounds->StopMusic();
    if (sounds->bg_mountain) sounds->PlayMusic(sounds->bg_mountain, true);
  }
  engine::Tweens::DelayedCall(gameObject(), kGameOverSoundDelay,
                              [] { PlayEffect(&SoundManager::gameOver); });
  SetGameState(GameState::GameOver);
}

void GameManager::ContinueGame() {
  // Subscribers to this change still read the old count: 0 during the first continue, which
  // becomes 1 afterwards.
  SetGameState(GameState::Continue);
  *g_gameCount += 1;
}

void GameManager::RestartGame(float delay, bool quickCurtain) {
  *g_gameCount = 0;
  StartRoutine(RestartRoutine(delay, quickCurtain));
}

engine::Routine GameManager::RestartRoutine(float delay, bool quickCurtain) {
  if (CommonUI* curtain = CommonUI::Instance()) {
    if (quickCurtain) {
      curtain->SceneEndQuick();
    } else {
      curtain->SceneEnd();
    }
  }
  co_await engine::WaitSeconds{delay};
  app().LoadScene(app().ActiveSceneName());
}

void GameManager::HidePlayer() {
  if (engine::GameObject* player = playerController.get()) player->SetActive(false);
}

void GameManager::ShowPlayer() {
  if (engine::GameObject* player = playerController.get()) player->SetActive(true);
}

}  // namespace game
