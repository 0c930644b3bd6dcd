// The command line of `blockhop`: the window game, the headless script runner, and the
// simulator (`blockhop sim`). Parsing is CLI11's; this file maps the options onto a session.
#pragma once

#include <string>

#include "app/GameSession.h"
#include "app/Simulator.h"

namespace game {

struct CommandLine {
  SessionOptions session;
  bool headless = false;
  std::string script;        // "-" reads standard input
  std::string windowBot;     // --autoplay: who plays in the window (empty: the player)
  bool screenGiven = false;  // --screen: the window opens with that aspect
  bool quitAfterFirstFrame = false;
  bool quitAtStartScreen = false;
  int quitAtStack = 0;       // --quit-at-stack: 0 plays on
  long quitAfterFrames = 0;  // --quit-after-frames: 0 plays on
  std::string frameTimes;    // --frame-times: the file of each frame's cost (empty: none)
  bool unpaced = false;      // --unpaced: frames one after another on a virtual clock
  bool exactWindow = false;  // --exact-window: the window is --screen's size, not fitted
  bool sim = false;          // the `sim` subcommand was given
  SimOptions simOptions;
  bool simJson = false;
};

// The game's version, "MAJOR.MINOR.PATCH", as the build sets it.
const char* GameVersion();

// Parses argv; on --help or a bad option prints the message and returns false with `exitCode`.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, int& exitCode);

}  // namespace game
