// The main screen canvas: switches the screen groups in step with the game state, keeps the
// score, best-score and coin texts current, and is the target of the buttons of the start
// screen, the header and the settings panel. Its operations are bound to buttons in the scene,
// never called from code.
#pragma once

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {
class GameService;
class Image;
class Text;
}  // namespace engine

namespace game {

class UIManager : public engine::Component {
 public:
  // Button operations.
  void StartGame();
  void EndGame();
  void RestartGame();
  void ShowSettingsUI();
  void HideSettingsUI();
  void ToggleSound();
  void ToggleMusic();
  void UpdateSoundButtons();
  void UpdateMusicButtons();
  void ShowCharacterSelectionScene();
  void CloseCharacterSelectionScene();
  void ShowLeaderboardUI();
  void ShowAchievementsUI();
  void RateApp();
  void Privacy();
  void Credit();
  void OpenTwitterPage();
  void OpenFacebookPage();
  void ButtonClickSound();

  void Reset();
  void ShowStartUI();
  void ShowGameUI();
  void ShowGameOverUI();

  // Designer-set.
  engine::Ref<engine::GameObject> mainCanvas;
  engine::Ref<engine::GameObject> characterSelectionUI;
  engine::Ref<engine::GameObject> settingsUI;
  engine::Ref<engine::Image> _soundIcon;
  engine::SpritePtr _soundOn, _soundOff;
  engine::Ref<engine::Image> _musicIcon;
  engine::SpritePtr _musicOn, _musicOff;
  engine::Ref<engine::GameObject> _groupStartUI;
  engine::Ref<engine::GameObject> _groupHeaderUI;
  engine::Ref<engine::GameObject> _groupGameOverUI;
  engine::Ref<engine::Text> score;
  engine::Ref<engine::Text> bestScore;
  engine::Ref<engine::Text> coinText;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void GameManager_GameStateChanged(GameState newState, GameState oldState);
  void OnScoreUpdated(int newScore);
  void OnHighscoreUpdated(int newScore);
  void OnCoinsUpdated(int coinNum);
  void OpenView(void (engine::GameService::*show)());

  engine::SubscriptionId stateSubscription_ = 0;
  engine::SubscriptionId scoreSubscription_ = 0;
  engine::SubscriptionId highscoreSubscription_ = 0;
  engine::SubscriptionId coinsSubscription_ = 0;
};

}  // namespace game
