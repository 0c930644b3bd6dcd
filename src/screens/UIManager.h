// The main screen canvas: switches the screen groups in step with the game state and is the
// target of the screen buttons (start, restart). Its operations are bound to buttons in the
// scene, never called from code.
#pragma once

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace game {

class UIManager : public engine::Component {
 public:
  // Button operations.
  void StartGame();
  void EndGame();
  void RestartGame();

  void ShowStartUI();
  void ShowGameUI();
  void ShowGameOverUI();

  // Designer-set.
  engine::Ref<engine::GameObject> _groupStartUI;
  engine::Ref<engine::GameObject> _groupGameOverUI;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void GameManager_GameStateChanged(GameState newState, GameState oldState);

  engine::SubscriptionId stateSubscription_ = 0;
};

}  // namespace game
