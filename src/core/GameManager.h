// The phase of the game and the hub of its flow: every change of the state is broadcast through
// GameStateChanged (new state, old state). It starts the scene (frame rate, score reset, Prepare
// 0.5 s after the first frame), starts and ends runs, counts continues and restarts the game by
// fading out and reloading the scene.
#pragma once

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"

namespace game {

class GameManager : public engine::Component, public engine::SingleInstance<GameManager> {
 public:
  using StateChangedEvent = engine::Event<GameState, GameState>;

  static StateChangedEvent& GameStateChanged();
  // Continues granted since the last restart; survives the scene reload.
  static int GameCount();

  GameState GetGameState() const { return gameState_; }

  // Enters Playing. A start before the title is ready (still Init) makes it ready first, so
  // every part sees the title's step before play begins.
  void StartGame();
  void GameOver();
  void ContinueGame();
  // Fades the title curtain in, waits `delay` seconds and reloads the active scene. A quick
  // curtain (a retry's) is a short fade without the title, and so is the reveal after it.
  void RestartGame(float delay, bool quickCurtain = false);
  void HidePlayer();
  void ShowPlayer();

  int targetFrameRate = 30;                          // designer-set
  engine::Ref<engine::GameObject> playerController;  // designer-set

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The only place that changes the state and fires the event.
  void SetGameState(GameState state);
  // The title: Prepare, with the title music.
  void Prepare();
  engine::Routine RestartRoutine(float delay, bool quickCurtain);

  GameState gameState_ = GameState::Init;
  engine::SubscriptionId diedSubscription_ = 0;
};

}  // namespace game
