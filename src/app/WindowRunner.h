// The game in a desktop window: a portrait window scaled to fit the desktop, the real clock,
// mouse, touch and keyboard.
#pragma once

#include <string>

#include "app/GameSession.h"

namespace game {

// With `quitAt` the run prints "first frame presented" once the first frame has been presented,
// or "start screen presented" once the first frame of the start screen has, and returns (for
// timing the start).
enum class QuitAt { Never, FirstFrame, StartScreen };

struct WindowRun {
  // The window takes the aspect (and safe area) of the session's screen.
  bool deviceScreenGiven = false;
  // The window is exactly the session's screen, not shrunk to fit the desktop.
  bool exactSize = false;
  // "perfect" or "casual" (from --autoplay): a bot plays in the window and starts every next
  // game itself, for listening to (or recording, with SDL's disk audio driver) long runs.
  std::string bot;
  QuitAt quitAt = QuitAt::Never;
  // Above 0: the run prints "stack N reached" and returns once a game's stack reaches N.
  int quitAtStack = 0;
  // Above 0: the run prints "N frames presented" and returns once it has shown N frames.
  long quitAfterFrames = 0;
  // A file that gets one line per frame: its number, the stack, and the microseconds from the
  // start of its update to the end of its present (see FrameTimeLog.h).
  std::string frameTimes;
  // Frames follow each other without waiting for the clock, each a 1/60 s step of a virtual
  // clock: a whole run's frame costs in a fraction of its time.
  bool unpaced = false;
  // A script ("-" standard input) whose lines run between frames as they arrive, as on the page:
  // keys, taps, presses, states; on the real clock `frames`, `wait` and `drag` are refused. A bad
  // line prints "error: line N: reason" and ends the run with status 1.
  std::string script;
};

// Runs until the window is closed, the game quits or is told to end (SIGTERM, or `run`'s
// stopping points), and ends it as a quit does, saving; returns the process exit status. Without
// a display it says so, with how to run headless, and returns non-zero.
int RunWindow(SessionOptions options, const WindowRun& run);

}  // namespace game
