#include "app/WindowGame.h"

#include <SDL.h>

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include "app/Bot.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"
#include "engine/Threading.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/input/Input.h"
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

}  // namespace

// Prepares the sound bank's clips once the first frame is up (renders the effects, measures
// the songs' peaks), so no play has to: on a worker, or without threads a few milliseconds of
// each frame, the title's idle frames among them. A play that still comes first prepares its
// clip alone (a song on the device's worker or in its Poll's pieces).
class WindowGame::ClipPreparer {
 public:
  // Each frame from the first shown on.
  void Step(const engine::SoundBank& bank) {
    if constexpr (engine::kThreadsAvailable) {
      if (!worker_.joinable()) worker_ = std::thread([bank] { engine::PrepareSoundBank(bank); });
    } else {
      if (!pieces_) pieces_.emplace(bank);
      if (!done_) done_ = pieces_->Step(engine::kPrepareTimePerFrame);
    }
  }
  ~ClipPreparer() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::thread worker_;
  std::optional<engine::SoundBankPreparer> pieces_;
  bool done_ = false;
};

std::unique_ptr<WindowGame> WindowGame::Open(WindowGameOptions options, std::string& error,
                                             OpenFailure& failure) {
  SessionOptions& session = options.session;
  session.virtualClock = !options.realTime;
  session.desktopServices = options.desktopServices;
  // The designer data loads on a worker while SDL opens the window: both take a while and
  // share nothing. Without threads it loads in place when asked for below. A DataError
  // reaches the caller from get() as if thrown here.
  std::future<std::shared_ptr<const GameData>> data =
      std::async(engine::kThreadsAvailable ? std::launch::async : std::launch::deferred,
                 [dir = session.dataDir] { return LoadSharedGameData(dir); });
  // SDL's video starts once, here: the desktop's size is read from the same start the window
  // then opens on (the backend's own session only counts one more user).
  std::unique_ptr<engine::SdlSession> sdl = engine::SdlSession::Open(true, error);
  if (options.fitToDesktop) {
    session.screen =
        WindowScreen(options.deviceScreenGiven ? &session.screen : nullptr, sdl != nullptr);
  }
  auto backend =
      engine::CreateVideoBackend(engine::VideoBackendKind::Window, session.screen, error);
  if (!backend) {
    failure = OpenFailure::NoWindow;
    return nullptr;
  }
  std::unique_ptr<WindowGame> game(new WindowGame());
  if (!options.bot.empty()) {
    game->bot_ = MakeBot(options.bot, session.seed.value_or(1));
    if (!game->bot_) {
      error = "unknown bot \"" + options.bot + "\" (perfect or casual)";
      failure = OpenFailure::UnknownBot;
      return nullptr;
    }
  }
  game->session_ = std::make_unique<GameSession>(session, data.get());
  game->renderer_ = std::make_unique<engine::Renderer>(game->session_->app(), std::move(backend));
  AddGameOverlays(*game->renderer_, game->session_->app());
  game->clips_ = std::make_unique<ClipPreparer>();
  game->options_ = std::move(options);
  return game;
}

WindowGame::~WindowGame() = default;

bool WindowGame::Step() {
  engine::Application& app = session_->app();
  if (!options_.realTime && !options_.stepsItself) {
    // Only a script moves this game: the window's events are drained and dropped.
    engine::Input ignored;
    engine::Screen screen = app.screen();
    return renderer_->backend().PollEvents(ignored, screen);
  }
  // The sound starts after the first frame is shown, so neither the card nor the clips hold it
  // up (and a run that ends at its first frame never opens the card).
  if (framesPresented_ > 0) {
    clips_->Step(session_->data().sounds);
    app.audio().Poll();
  }
  if (!renderer_->PollEvents() || app.IsQuitRequested()) return false;
  if (script_) script_->BeforeFrame();
  if (bot_) {
    bot_->BeforeFrame(app);
    BotPressesOn();
  }
  if (options_.stepsItself) {
    app.StepFrame();
  } else {
    app.RunFrame();
  }
  if (script_) script_->AfterFrame();
  Present();
  return !app.IsQuitRequested();
}

// Off play, the bot starts the next game from whichever screen offers it, once the screen has
// been up a moment (as a person would, and after the curtain has opened).
void WindowGame::BotPressesOn() {
  engine::Application& app = session_->app();
  botIdle_ = PlayerController::isPlay() ? 0 : botIdle_ + app.FrameLength();
  if (botIdle_ < kBotPressDelay) return;
  for (const char* operation : {"StartGame", "RestartGame"}) {
    const engine::ButtonSearch found = engine::SearchButtonByOperation(app, operation);
    if (!found.button) continue;
    found.button->Click();
    botIdle_ = 0;
    break;
  }
}

bool WindowGame::OnStartScreen() {
  const GameManager* manager = GameManager::Instance();
  return manager && manager->GetGameState() == GameState::Prepare;
}

void WindowGame::Present() {
  renderer_->Render();
  ++framesPresented_;
}

}  // namespace game
