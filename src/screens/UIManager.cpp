#include "screens/UIManager.h"

#include <string>

#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/services/GameService.h"
#include "engine/services/Links.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenery/SoundManager.h"
#include "screens/CommonUI.h"
#include "services/AppInfo.h"
#include "services/Utilities.h"

namespace game {
namespace {

constexpr float kGameOverDelay = 1.2f;  // real seconds after the game over
constexpr float kRestartDelay = 0.5f;   // before the reload when there is no curtain to wait for

// A text is shown or hidden through the object that carries it.
void ShowText(const engine::Ref<engine::Text>& text, bool shown) {
  if (engine::Text* t = text.get()) t->gameObject().SetActive(shown);
}

// Whole numbers, no grouping.
void SetNumber(const engine::Ref<engine::Text>& text, int value) {
  if (engine::Text* t = text.get()) t->text = std::to_string(value);
}

}  // namespace

void UIManager::OnEnable() {
  // Each handler captures this object, so its id is kept for OnDisable; a subscription left behind
  // could call into a component that no longer exists.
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
  // Neither call is enough alone: Reset sets the canvases and the score text, ShowStartUI the
  // header, start and game over groups. Both close the settings panel.
  Reset();
  ShowStartUI();
}

void UIManager::OnScoreUpdated(int newScore) {
  SetNumber(score, newScore);
}

void UIManager::OnHighscoreUpdated(int newScore) {
  SetNumber(bestScore, newScore);
}

void UIManager::OnCoinsUpdated(int coinNum) {
  SetNumber(coinText, coinNum);
}

// Leaves the best-score and coin texts alone, since those follow their own events. The score text
// is zeroed while hidden, and ShowGameUI reveals it.
void UIManager::Reset() {
  engine::SetActiveIfAlive(mainCanvas, true);
  engine::SetActiveIfAlive(characterSelectionUI, false);
  ShowText(score, false);
  engine::SetActiveIfAlive(settingsUI, false);
  SetNumber(score, 0);
}

// Both icons are refreshed on opening, so the panel shows the current sound and music settings
// even if they changed while it was closed.
void UIManager::ShowSettingsUI() {
  engine::SetActiveIfAlive(settingsUI, true);
  UpdateSoundButtons();
  UpdateMusicButtons();
}

void UIManager::HideSettingsUI() {
  engine::SetActiveIfAlive(settingsUI, false);
}

void UIManager::ToggleSound() {
  // The icon is redrawn from the manager's state after the toggle, not flipped here, so the two
  // can't drift apart.
  if (SoundManager* sounds = SoundManager::Instance()) sounds->ToggleSound();
  UpdateSoundButtons();
}

void UIManager::ToggleMusic() {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->ToggleMusic();
  UpdateMusicButtons();
}

void UIManager::UpdateSoundButtons() {
  const SoundManager* sounds = SoundManager::Instance();
  // Without an icon or a sound manager the sprite stays as it was.
  if (engine::Image* icon = _soundIcon.get(); icon && sounds) {
    icon->sprite = sounds->IsSoundOff() ? _soundOff : _soundOn;
  }
}

void UIManager::UpdateMusicButtons() {
  const SoundManager* sounds = SoundManager::Instance();
  if (engine::Image* icon = _musicIcon.get(); icon && sounds) {
    icon->sprite = sounds->IsMusicOff() ? _musicOff : _musicOn;
  }
}

void UIManager::ShowCharacterSelectionScene() {
  // The selection screen replaces the main canvas; CloseCharacterSelectionScene does the exact
  // reverse, so the two must switch the same pair of objects.
  engine::SetActiveIfAlive(mainCanvas, false);
  engine::SetActiveIfAlive(characterSelectionUI, true);
}

void UIManager::CloseCharacterSelectionScene() {
  engine::SetActiveIfAlive(mainCanvas, true);
  engine::SetActiveIfAlive(characterSelectionUI, false);
}

void UIManager::ShowLeaderboardUI() {
  OpenView(&engine::GameService::ShowLeaderboardUI);
}

void UIManager::ShowAchievementsUI() {
  OpenView(&engine::GameService::ShowAchievementsUI);
}

// Before the game service is signed in, a view button starts the sign-in and opens nothing.
void UIManager::OpenView(void (engine::GameService::*show)()) {
  // Takes the view as a member function pointer so that both view buttons share the sign-in check.
  // The requested view is not remembered: after the sign-in the player has to press the button
  // again.
  engine::GameService& service = app().services().gameService();
  if (service.IsInitialised()) {
    (service.*show)();
  } else {
    service.Initialise();
  }
}

void UIManager::RateApp() {
  Utilities::RateApp(app());
}

void UIManager::Privacy() {
  if (const AppInfo* info = AppInfo::Instance()) {
    app().services().links().OpenURL(info->PRIVACY_LINK());
  }
}

void UIManager::Credit() {
  if (const AppInfo* info = AppInfo::Instance()) {
    app().services().links().OpenURL(info->CREDIT_LINK());
  }
}

void UIManager::OpenTwitterPage() {
  Utilities::OpenTwitterPage(app());
}

void UIManager::OpenFacebookPage() {
  Utilities::OpenFacebookPage(app());
}

void UIManager::ButtonClickSound() {
  Utilities::ButtonClickSound();
}

void UIManager::StartGame() {
  if (GameManager* game = GameManager::Instance()) game->StartGame();
}

void UIManager::EndGame() {
  if (GameManager* game = GameManager::Instance()) game->GameOver();
}

void UIManager::RestartGame() {
  // A retry: the quick curtain, and the reload as it has just turned opaque.
  const CommonUI* curtain = CommonUI::Instance();
  const float delay = curtain ? curtain->quickFadeSeconds : kRestartDelay;
  if (GameManager* game = GameManager::Instance()) game->RestartGame(delay, /*quickCurtain=*/true);
}

void UIManager::ShowStartUI() {
  engine::SetActiveIfAlive(settingsUI, false);
  engine::SetActiveIfAlive(_groupHeaderUI, true);
  engine::SetActiveIfAlive(_groupStartUI, true);
  engine::SetActiveIfAlive(_groupGameOverUI, false);
}

// Hides the start group but leaves the header as it is.
void UIManager::ShowGameUI() {
  ShowText(score, true);
  engine::SetActiveIfAlive(_groupStartUI, false);
}

void UIManager::ShowGameOverUI() {
  engine::SetActiveIfAlive(_groupHeaderUI, true);
  // The score is switched on here as well, so the final result shows whatever state the text was
  // left in.
  ShowText(score, true);
  engine::SetActiveIfAlive(_groupGameOverUI, true);
}

// Only entering Playing or GameOver changes the screen; other states leave it as it is, and the
// old state is ignored.
void UIManager::GameManager_GameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    ShowGameUI();
  } else if (newState == GameState::GameOver) {
    // The delay runs on real time, so a slowed or stopped game clock at the game over does not
    // hold the screen back.
    engine::Tweens::DelayedCall(
        gameObject(), kGameOverDelay, [this] { ShowGameOverUI(); }, /*ignoreTimeScale=*/true);
  }
}

}  // namespace game
