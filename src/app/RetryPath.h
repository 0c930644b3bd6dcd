// The way back into a run, timed on the game clock as a player's fastest reasonable path plays
// it: a run ends at its first block, RETRY is tapped the first frame it takes taps, START (or an
// empty spot of the start screen) the first frame the start screen takes them, and the clock
// stops at the new run's first decision. Every tap goes to a button's place on the screen
// through the script runner, so the path is a headless script that can be replayed as it is.
//
// The first decision is the first frame of the new run at which a tap would land the character
// on the first block: play is live, the character stands, and a jump started now would still be
// in the air when the block's edge reaches the character (the block is inside the jump window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Screen.h"

namespace game {

// Where the second tap of the path goes.
enum class StartTap {
  StartButton,  // the START button's centre
  Anywhere,     // a spot of the start screen that no other button covers
};

struct RetryPathOptions {
  std::uint64_t seed = 1;
  std::string dataDir;  // empty: the installed assets
  engine::Screen screen{};
  StartTap startTap = StartTap::StartButton;
};

// The parts of the path in game seconds, each from the moment the previous one ends; a tap's
// moment is the frame its pointer goes down.
struct RetryPath {
  double deathToGameOver = 0;  // the strike until RETRY takes taps
  double retryToStart = 0;     // RETRY's tap until the start screen takes the start tap
  double startToDecision = 0;  // the start tap until the first decision
  // The lines played, runnable with `blockhop --headless --script` (same seed, fresh save).
  std::vector<std::string> script;

  double Total() const { return deathToGameOver + retryToStart + startToDecision; }
};

// What the path may take, in game seconds: the whole and each part.
struct RetryTargets {
  double total = 3.0;
  double deathToGameOver = 1.25;  // the game-over screen's 1.2 s and its first frame
  double retryToStart = 0.4;
  double startToDecision = 1.4;
};
inline constexpr RetryTargets kRetryTargets{};

// Plays the path on a fresh game in memory. Throws std::runtime_error naming the step that
// never came (no death, no RETRY, no start screen, no first block within its time limit).
RetryPath MeasureRetryPath(const RetryPathOptions& options);

}  // namespace game
