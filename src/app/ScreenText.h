// A device's screen as the command line, scripts and the page give it: its size as "WxH" and its
// safe rectangle as "X,Y,W,H" (screen pixels, origin at the bottom left), each checked; and the
// screen as a running game has it, for the `screen` script command.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/Screen.h"

namespace engine {
class Application;
}

namespace game {

// What is wrong with a given screen, and in which part.
struct ScreenFault {
  enum class Part { None, Size, SafeArea };
  Part part = Part::None;
  std::string message;  // without the part's name
};

// The screen of `size` ("1080x2340") with the safe rectangle `safeArea` ("0,102,1080,2148"; empty
// for the whole screen). A size or safe area that cannot be read, a side outside 64 to 4096
// pixels or a safe area not inside the screen leaves `screen` as it was and names the fault.
ScreenFault ReadScreen(const std::string& size, const std::string& safeArea,
                       engine::Screen& screen);
// The fault of a screen given as numbers (the page's), as ReadScreen finds it.
ScreenFault CheckScreen(const engine::Screen& screen);

// {"size": [W, H], "safeArea": [X, Y, W, H], "header": [X, Y, W, H] or null}: the screen and
// its safe area as the game has them, and the header's rectangle in screen pixels, y down.
nlohmann::json DumpScreen(const engine::Application& app);

}  // namespace game
