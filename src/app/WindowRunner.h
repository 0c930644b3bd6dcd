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
// With `quitAfterFirstFrame` it prints "first frame presented" as soon as the first frame has
// been presented and returns (for timing the start).
int RunWindow(SessionOptions options, bool deviceScreenGiven, const std::string& bot = "",
              bool quitAfterFirstFrame = false);

}  // namespace game
