// Shared by the frame benchmarks: a session's tower built by the perfect bot to a height and then
// held at the top difficulty level, so towers of any height are timed at the same speeds.
#pragma once

#include "app/Bot.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"

namespace bench {

inline int Stack() {
  return game::PlayerController::PlayerStackProperty().Value();
}

inline bool Playing() {
  const game::GameManager* manager = game::GameManager::Instance();
  return manager && manager->GetGameState() == game::GameState::Playing;
}

// Starts a game from the title and lets `bot` play until the tower is `height` blocks, then
// sets the top level; false when the bot fell first.
inline bool BuildTower(engine::Application& app, game::Bot& bot, int height) {
  while (game::GameManager::Instance()->GetGameState() != game::GameState::Prepare) {
    app.StepFrame();
  }
  game::GameManager::Instance()->StartGame();
  while (Playing() && Stack() < height) {
    bot.BeforeFrame(app);
    app.StepFrame();
  }
  if (Stack() < height) return false;
  game::LevelManager::Instance()->SetLevel(game::LevelManager::kTopLevel);
  return true;
}

}  // namespace bench
