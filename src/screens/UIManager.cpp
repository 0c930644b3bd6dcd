#include "screens/UIManager.h"

#include "core/GameManager.h"
#include "engine/tween/Tweens.h"

namespace game {
namespace {

constexpr float kGameOverDelay = 1.2f;  // real seconds after the game over

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void UIManager::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { GameManager_GameStateChanged(next, old); });
}

void UIManager::OnDisable() { GameManager::GameStateChanged().Unsubscribe(stateSubscription_); }

void UIManager::Start() { ShowStartUI(); }

void UIManager::StartGame() {
  if (GameManager* game = GameManager::Instance()) game->StartGame();
}

void UIManager::EndGame() {
  if (GameManager* game = GameManager::Instance()) game->GameOver();
}

void UIManager::RestartGame() {
  if (GameManager* game = GameManager::Instance()) game->RestartGame(0.5f);
}

void UIManager::ShowStartUI() {
  Show(_groupStartUI, true);
  Show(_groupGameOverUI, false);
}

void UIManager::ShowGameUI() { Show(_groupStartUI, false); }

void UIManager::ShowGameOverUI() { Show(_groupGameOverUI, true); }

void UIManager::GameManager_GameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    ShowGameUI();
  } else if (newState == GameState::GameOver) {
    engine::Tweens::DelayedCall(
        gameObject(), kGameOverDelay, [this] { ShowGameOverUI(); }, /*ignoreTimeScale=*/true);
  }
}

}  // namespace game
