#include "app/WindowRunner.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/FrameTimeLog.h"
#include "app/ScriptFeed.h"
#include "app/ScriptRunner.h"
#include "app/WindowGame.h"
#include "engine/Application.h"
#include "play/PlayerController.h"

namespace game {
namespace {

// The line the run ends with once it has got where `run` stops it (a start timer waits for it;
// what follows, shutting down, is not measured); empty before.
std::string EndReached(const WindowRun& run, const WindowGame& game, int stack) {
  if (run.quitAt == QuitAt::FirstFrame) return "first frame presented";
  if (run.quitAt == QuitAt::StartScreen && WindowGame::OnStartScreen()) {
    return "start screen presented";
  }
  if (run.quitAtStack > 0 && stack >= run.quitAtStack) {
    return "stack " + std::to_string(stack) + " reached";
  }
  if (run.quitAfterFrames > 0 &&
      game.FramesPresented() >= static_cast<std::uint64_t>(run.quitAfterFrames)) {
    return std::to_string(run.quitAfterFrames) + " frames presented";
  }
  return "";
}

std::unique_ptr<WindowGame> OpenGame(SessionOptions options, const WindowRun& run) {
  options.sound = true;
  std::string error;
  WindowGame::OpenFailure failure = WindowGame::OpenFailure::None;
  std::unique_ptr<WindowGame> game = WindowGame::Open({.session = std::move(options),
                                                       .deviceScreenGiven = run.deviceScreenGiven,
                                                       .fitToDesktop = !run.exactSize,
                                                       .bot = run.bot,
                                                       .realTime = !run.unpaced,
                                                       .stepsItself = run.unpaced},
                                                      error, failure);
  if (game) return game;
  if (failure == WindowGame::OpenFailure::UnknownBot) {
    std::fprintf(stderr, "blockhop: %s\n", error.c_str());
  } else {
    std::fprintf(stderr,
                 "blockhop: cannot open a window: %s\n"
                 "No display? Run the game headless instead, for example:\n"
                 "  blockhop --headless --script demo.txt   (or ./play --headless --script -)\n",
                 error.c_str());
  }
  return nullptr;
}

// A window's script: its runner drives the game's session, its feed brings the lines.
struct WindowScript {
  std::unique_ptr<ScriptRunner> runner;
  ScriptFeed feed;
  int lines = 0;

  // Runs every line that has arrived; false (with the line named on standard error) at a bad one.
  bool RunArrived() {
    while (std::optional<std::string> line = feed.NextLine()) {
      ++lines;
      std::string error;
      if (!runner->RunLine(*line, error)) {
        std::fprintf(stderr, "error: line %d: %s\n", lines, error.c_str());
        return false;
      }
    }
    return true;
  }
};

}  // namespace

int RunWindow(SessionOptions options, const WindowRun& run) {
  std::string error;
  std::unique_ptr<FrameTimeLog> log;
  if (!run.frameTimes.empty() && !(log = FrameTimeLog::Open(run.frameTimes, error))) {
    std::fprintf(stderr, "blockhop: %s\n", error.c_str());
    return 2;
  }
  WindowScript script;
  if (!run.script.empty() && !script.feed.Open(run.script, error)) {
    std::fprintf(stderr, "blockhop: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<WindowGame> game = OpenGame(std::move(options), run);
  if (!game) return 2;
  if (!run.script.empty()) {
    script.runner = std::make_unique<ScriptRunner>(game->session(), std::cout, std::cerr);
    game->AttachScript(script.runner.get());
  }
  const engine::Application& app = game->session().app();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  for (;;) {
    if (script.runner && !script.RunArrived()) return 1;
    const Uint64 begin = SDL_GetPerformanceCounter();
    if (!game->Step()) break;
    // The scene makes the stack's property anew when it starts: looked up each frame.
    const int stack = PlayerController::PlayerStackProperty().Value();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / ticksPerSecond;
    if (log) log->Add(game->FramesPresented(), stack, std::llround(spent * 1e6));
    if (const std::string reached = EndReached(run, *game, stack); !reached.empty()) {
      std::printf("%s\n", reached.c_str());
      std::fflush(stdout);
      break;
    }
    if (run.unpaced) continue;
    // Vsync usually paces the loop; this keeps to the requested rate when it does not.
    const double rest = app.FrameLength() - spent;
    if (rest > 0.002) SDL_Delay(static_cast<Uint32>(rest * 1000 - 1));
  }
  if (log && !log->Close(error)) {
    std::fprintf(stderr, "blockhop: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace game
