// The game in a desktop window: a portrait window scaled to fit the desktop, the real clock,
// mouse, touch and keyboard.
#pragma once

#include <string>

#include "app/GameSession.h"

namespace game {

// Runs until the window is closed; returns the process exit status. Without a display it says
// so, with how to run headless, and returns non-zero.
// With `deviceScreenGiven` the window takes the aspect (and safe area) of options.screen.
// With `bot` ("perfect" or "casual", from --autoplay) a bot plays in the window and starts every
// next game itself, for listening to (or recording, with SDL's disk audio driver) long runs.
// With `quitAt` it prints "first frame presented" once the first frame has been presented, or
// "start screen presented" once the first frame of the start screen has, and returns (for
// timing the start).
enum class QuitAt { Never, FirstFrame, StartScreen };
int RunWindow(SessionOptions options, bool deviceScreenGiven, const std::string& bot = "",
              QuitAt quitAt = QuitAt::Never);

}  // namespace game
