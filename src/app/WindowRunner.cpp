#include "app/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

#include "app/Bot.h"
#include "engine/Threading.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlSession.h"
#include "engine/render/VideoBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "play/PlayerController.h"
#include "scene/GameScene.h"

namespace game {
namespace {

constexpr int kRefWidth = 640;
constexpr int kRefHeight = 1136;
constexpr double kBotPressDelay = 1.5;  // seconds a screen is up before the bot presses on

// A window of the device's aspect (the reference portrait screen unless one is given), shrunk to
// fit the desktop's usable area; the device's safe rectangle is scaled along. SDL's video must
// be running (`videoUp`) to ask for the desktop; without it the reference size is taken.
engine::Screen WindowScreen(const engine::Screen* device, bool videoUp) {
  const int deviceW = device ? device->width : kRefWidth;
  const int deviceH = device ? device->height : kRefHeight;
  int height = kRefHeight;
  SDL_Rect usable;
  if (videoUp && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    height = std::min(kRefHeight, usable.h * 9 / 10);
  }
  const int width = static_cast<int>(static_cast<long>(height) * deviceW / deviceH);
  engine::Screen screen{
      width, height, {0, 0, static_cast<float>(width), static_cast<float>(height)}};
  if (device) {
    const float k = static_cast<float>(height) / static_cast<float>(deviceH);
    const engine::Rect& safe = device->safeArea;
    screen.safeArea = {safe.x * k, safe.y * k, safe.width * k, safe.height * k};
  }
  return screen;
}

// Renders the sound bank's clips on a worker once the first frame is up, so the first plays
// find them ready (a play of a clip still rendering waits for that clip alone). Without
// threads nothing is started: each clip renders at its first play.
class ClipPreparer {
 public:
  void Start(const engine::SoundBank& bank) {
    if constexpr (engine::kThreadsAvailable) {
      if (!worker_.joinable()) worker_ = std::thread([bank] { engine::PrepareSoundBank(bank); });
    }
  }
  ~ClipPreparer() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::thread worker_;
};

}  // namespace

int RunWindow(SessionOptions options, bool deviceScreenGiven, const std::string& botName,
              bool quitAfterFirstFrame) {
  options.virtualClock = false;
  options.sound = true;
  options.desktopServices = true;
  // The designer data loads on a worker while SDL opens the window: both take a while and
  // share nothing. Without threads it loads in place when asked for below. A DataError
  // reaches the caller from get() as if thrown here.
  std::future<std::shared_ptr<const GameData>> data =
      std::async(engine::kThreadsAvailable ? std::launch::async : std::launch::deferred,
                 [dir = options.dataDir] { return LoadSharedGameData(dir); });
  std::string error;
  // SDL's video starts once, here: the desktop's size is read from the same start the window
  // then opens on (the backend's own session only counts one more user).
  std::unique_ptr<engine::SdlSession> sdl = engine::SdlSession::Open(true, error);
  options.screen = WindowScreen(deviceScreenGiven ? &options.screen : nullptr, sdl != nullptr);
  auto backend =
      engine::CreateVideoBackend(engine::VideoBackendKind::Window, options.screen, error);
  if (!backend) {
    std::fprintf(stderr,
                 "blockhop: cannot open a window: %s\n"
                 "No display? Run the game headless instead, for example:\n"
                 "  blockhop --headless --script demo.txt   (or ./play --headless --script -)\n",
                 error.c_str());
    return 2;
  }
  GameSession session(options, data.get());
  engine::Application& app = session.app();
  ClipPreparer clips;
  engine::Renderer renderer(app, std::move(backend));
  AddGameOverlays(renderer, app);
  std::unique_ptr<Bot> bot;
  double botIdle = 0;
  if (!botName.empty()) {
    bot = MakeBot(botName, options.seed.value_or(1));
    if (!bot) {
      std::fprintf(stderr, "blockhop: unknown bot \"%s\" (perfect or casual)\n", botName.c_str());
      return 2;
    }
  }

  while (renderer.PollEvents() && !app.IsQuitRequested()) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    if (bot) {
      bot->BeforeFrame(app);
      // Off play, the bot starts the next game from whichever screen offers it, once the screen
      // has been up a moment (as a person would, and after the curtain has opened).
      botIdle = PlayerController::isPlay() ? 0 : botIdle + app.FrameLength();
      if (botIdle >= kBotPressDelay) {
        for (const char* operation : {"StartGame", "RestartGame"}) {
          const engine::ButtonSearch found = engine::SearchButtonByOperation(app, operation);
          if (!found.button) continue;
          found.button->Click();
          botIdle = 0;
          break;
        }
      }
    }
    app.RunFrame();
    renderer.Render();
    if (quitAfterFirstFrame) {
      // The line a start timer waits for; what follows (shutting down) is not the start.
      std::printf("first frame presented\n");
      std::fflush(stdout);
      break;
    }
    clips.Start(session.data().sounds);
    app.audio().Poll();
    // Vsync usually paces the loop; this keeps to the requested rate when it does not.
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - begin) / SDL_GetPerformanceFrequency();
    const double rest = app.FrameLength() - spent;
    if (rest > 0.002) SDL_Delay(static_cast<Uint32>(rest * 1000 - 1));
  }
  return 0;
}

}  // namespace game
