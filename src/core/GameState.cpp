/*
 * Turns a game phase into fixed text that stays valid for the whole run.
 */
#include "core/GameState.h"

namespace game {

std::string_view GameStateName(GameState state) {
  switch (state) {
    case GameState::Init:
      return "Init";
    case GameState::Prepare:
      return "Prepare";
    case GameState::Playing:
      return "Playing";
    case GameState::Paused:
      return "Paused";
    case GameState::PreGameOver:
      return "PreGameOver";
    case GameState::GameOver:
      return "GameOver";
    case GameState::Continue:
      return "Continue";
  }
  // Reached only by a number cast from outside the enum, such as 7.
  return "Unknown";
}

}  // namespace game
