// The phases of the game. Paused and PreGameOver are declared but never entered; they keep their
// numbers so that GameOver is 5 and Continue is 6.
#pragma once

#include <string_view>

namespace game {

enum class GameState {
  Init = 0,
  Prepare = 1,
  Playing = 2,
  Paused = 3,
  PreGameOver = 4,
  GameOver = 5,
  Continue = 6
};

std::string_view GameStateName(GameState state);

}  // namespace game
