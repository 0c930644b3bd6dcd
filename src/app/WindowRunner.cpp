/*
 * Opens a window game and drives it in a loop until a Step reports the end or the moment named by
 * quitAt has been presented. Each pass times one Step and sleeps off what is left of the frame. A
 * failed opening gives exit status 2, a finished loop 0; a DataError thrown while opening passes
 * through to the caller.
 */
#include "app/WindowRunner.h"

#include <SDL.h>

#include <cstdio>

#include "app/WindowGame.h"
#include "engine/Application.h"

namespace game {

int RunWindow(SessionOptions options, bool deviceScreenGiven, const std::string& botName,
              QuitAt quitAt) {
  options.sound = true;
  std::string error;
  WindowGame::OpenFailure failure = WindowGame::OpenFailure::None;
  std::unique_ptr<WindowGame> game = WindowGame::Open(
      {.session = std::move(options), .deviceScreenGiven = deviceScreenGiven, .bot = botName},
      error, failure);
  if (!game) {
    // The headless advice fits a missing window, so a wrong bot name gets its own message alone.
    if (failure == WindowGame::OpenFailure::UnknownBot) {
      std::fprintf(stderr, "blockhop: %s\n", error.c_str());
    } else {
      std::fprintf(stderr,
                   "blockhop: cannot open a window: %s\n"
                   "No display? Run the game headless instead, for example:\n"
                   "  blockhop --headless --script demo.txt   (or ./play --headless --script -)\n",
                   error.c_str());
    }
    return 2;
  }
  const engine::Application& app = game->session().app();
  for (;;) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    if (!game->Step()) break;
    // The line a start timer waits for; what follows (shutting down) is not the start.
    const char* reached = quitAt == QuitAt::FirstFrame ? "first frame"
                          : quitAt == QuitAt::StartScreen && WindowGame::OnStartScreen()
                              ? "start screen"
                              : nullptr;
    if (reached) {
      std::printf("%s presented\n", reached);
      std::fflush(stdout);
      break;
    }
    // Vsync usually paces the loop; this keeps to the requested rate when it does not.
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - begin) / SDL_GetPerformanceFrequency();
    const double rest = app.FrameLength() - spent;
    // With a frame length of 0.0167 s and 0.0047 s spent, 0.012 s is left and the delay is 11 ms;
    // the millisecond held back allows for SDL_Delay sleeping too long. The 0.002 bound also keeps
    // a negative rest out of the unsigned cast.
    if (rest > 0.002) SDL_Delay(static_cast<Uint32>(rest * 1000 - 1));
  }
  return 0;
}

}  // namespace game
