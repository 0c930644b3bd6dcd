#include "app/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/VideoBackend.h"
#include "scene/GameScene.h"

namespace game {
namespace {

constexpr int kRefWidth = 640;
constexpr int kRefHeight = 1136;

// The reference portrait size, shrunk to fit the desktop's usable area.
engine::Screen WindowScreen() {
  int height = kRefHeight;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
      height = std::min(kRefHeight, usable.h * 9 / 10);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const int width = height * kRefWidth / kRefHeight;
  return {width, height, {0, 0, static_cast<float>(width), static_cast<float>(height)}};
}

}  // namespace

int RunWindow(SessionOptions options) {
  options.virtualClock = false;
  options.screen = WindowScreen();
  std::string error;
  auto backend = engine::CreateVideoBackend(engine::VideoBackendKind::Window, options.screen, error);
  if (!backend) {
    std::fprintf(stderr,
                 "blockhop: cannot open a window: %s\n"
                 "No display? Run the game headless instead, for example:\n"
                 "  blockhop --headless --script demo.txt   (or ./play --headless --script -)\n",
                 error.c_str());
    return 2;
  }
  GameSession session(options);
  engine::Application& app = session.app();
  engine::Renderer renderer(app, std::move(backend));
  AddGameOverlays(renderer, app);

  while (renderer.PollEvents() && !app.IsQuitRequested()) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    app.RunFrame();
    renderer.Render();
    // Vsync usually paces the loop; this keeps to the requested rate when it does not.
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - begin) / SDL_GetPerformanceFrequency();
    const double rest = app.FrameLength() - spent;
    if (rest > 0.002) SDL_Delay(static_cast<Uint32>(rest * 1000 - 1));
  }
  return 0;
}

}  // namespace game
