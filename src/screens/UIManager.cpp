#include "screens/UIManager.h"

#include <string>

#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/ui/Text.h"
#include "engine/tween/Tweens.h"

namespace game {
namespace {

constexpr float kGameOverDelay = 1.2f;  // real seconds after the game over

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

// A text is shown or hidden through the object that carries it.
void Show(const engine::Ref<engine::Text>& text, bool shown) {
  if (engine::Text* t = text.get()) t->gameObject().SetActive(shown);
}

// Whole numbers, no grouping.
void SetNumber(const engine::Ref<engine::Text>& text, int value) {
  if (engine::Text* t = text.get()) t->text = std::to_string(value);
}

}  // namespace

void UIManager::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { GameManager_GameStateChanged(next, old); });
  scoreSubscription_ = ScoreManager::ScoreUpdated().Subscribe([this](int v) { OnScoreUpdated(v); });
  highscoreSubscription_ =
      ScoreManager::HighscoreUpdated().Subscribe([this](int v) { OnHighscoreUpdated(v); });
  coinsSubscription_ = CoinManager::CoinsUpdated().Subscribe([this](int v) { OnCoinsUpdated(v); });
}

void UIManager::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  ScoreManager::ScoreUpdated().Unsubscribe(scoreSubscription_);
  ScoreManager::HighscoreUpdated().Unsubscribe(highscoreSubscription_);
  CoinManager::CoinsUpdated().Unsubscribe(coinsSubscription_);
}

void UIManager::Start() {
  Reset();
  ShowStartUI();
}

void UIManager::OnScoreUpdated(int newScore) { SetNumber(score, newScore); }

void UIManager::OnHighscoreUpdated(int newScore) { SetNumber(bestScore, newScore); }

void UIManager::OnCoinsUpdated(int coinNum) { SetNumber(coinText, coinNum); }

void UIManager::Reset() {
  Show(mainCanvas, true);
  Show(score, false);
  SetNumber(score, 0);
}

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
  Show(_groupHeaderUI, true);
  Show(_groupStartUI, true);
  Show(_groupGameOverUI, false);
}

void UIManager::ShowGameUI() {
  Show(score, true);
  Show(_groupStartUI, false);
}

void UIManager::ShowGameOverUI() {
  Show(_groupHeaderUI, true);
  Show(score, true);
  Show(_groupGameOverUI, true);
}

void UIManager::GameManager_GameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    ShowGameUI();
  } else if (newState == GameState::GameOver) {
    engine::Tweens::DelayedCall(
        gameObject(), kGameOverDelay, [this] { ShowGameOverUI(); }, /*ignoreTimeScale=*/true);
  }
}

}  // namespace game
