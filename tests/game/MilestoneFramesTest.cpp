// A climb past every milestone of the background, drawn frame by frame: from the first landing
// on, no frame reads the picture cache's files or rasterises a picture larger than a quick one,
// and none makes a tinted copy of a large picture, so none waits for the disk or the rasteriser
// when the sky slides, the stars come or the stack board swings in.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "core/GameManager.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/VideoBackend.h"
#include "play/PlayerController.h"
#include "scene/GameScene.h"

namespace game::testing {
namespace {

using engine::SpriteSurfaces;

// Frames drawn whole by a painter the test can see into, on a surface of the screen's size.
class PainterBackend final : public engine::VideoBackend {
 public:
  explicit PainterBackend(const engine::Screen& screen)
      : frame_(SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32,
                                              SDL_PIXELFORMAT_XRGB8888)),
        painter_(frame_) {}
  ~PainterBackend() override { SDL_FreeSurface(frame_); }

  engine::VideoBackendKind Kind() const override { return engine::VideoBackendKind::Offscreen; }
  void Begin(engine::Color clear) override { painter_.BeginFrame(clear); }
  void End() override { painter_.Settle(); }
  engine::Painter& painter() override { return painter_; }
  int Width() const override { return frame_->w; }
  int Height() const override { return frame_->h; }
  void Resize(int, int) override { ADD_FAILURE() << "the screen does not change"; }
  bool SavePNG(const std::string&) override { return false; }
  bool PollEvents(engine::Input&, engine::Screen&) override { return true; }

  engine::SdlPainter& sdl() { return painter_; }

 private:
  SDL_Surface* frame_;
  engine::SdlPainter painter_;
};

const char* FromName(SpriteSurfaces::Made::From from) {
  switch (from) {
    case SpriteSurfaces::Made::From::File:
      return "rasterised";
    case SpriteSurfaces::Made::From::Disk:
      return "read from the picture cache";
    case SpriteSurfaces::Made::From::Tint:
      return "tinted";
  }
  return "?";
}

// The stack milestones of the background, and a few landings past the last one.
constexpr int kMilestones[] = {10, 20, 60, 70, 120, 200};
constexpr int kClimbTo = 212;

class MilestoneFramesTest : public ::testing::TestWithParam<engine::Screen> {};

TEST_P(MilestoneFramesTest, PlayMakesNoLargePicture) {
  SessionOptions options;
  options.seed = 4;
  options.language = "en";
  options.screen = GetParam();
  GameSession session(options);
  engine::Application& app = session.app();
  auto backend = std::make_unique<PainterBackend>(app.screen());
  PainterBackend& frames = *backend;
  engine::Renderer renderer(app, std::move(backend));
  AddGameOverlays(renderer, app);

  while (GameManager::Instance()->GetGameState() != GameState::Prepare) {
    app.StepFrame();
    renderer.Render();
  }
  GameManager::Instance()->StartGame();

  std::unique_ptr<Bot> bot = MakeBot("perfect", 2);
  std::set<int> stacks;
  auto stack = [] { return PlayerController::PlayerStackProperty().Value(); };
  std::vector<SpriteSurfaces::Made> made;
  while (GameManager::Instance()->GetGameState() != GameState::GameOver && stack() < kClimbTo) {
    bot->BeforeFrame(app);
    app.StepFrame();
    // The play's own screen is made as play starts; from the first landing on, only the climb.
    if (stacks.insert(stack()).second && stack() == 1) {
      frames.sdl().sprites().SetMadeListener(
          [&made](const SpriteSurfaces::Made& picture) { made.push_back(picture); });
    }
    renderer.Render();
  }
  for (const int milestone : kMilestones) EXPECT_TRUE(stacks.contains(milestone)) << milestone;

  // A tinted copy is one pass over pixels held in memory, about what drawing them costs: a plate
  // fading is nothing, a copy of a picture larger than the screen is a frame's whole budget.
  const int largeTint = app.screen().width * app.screen().height / 8;
  for (const SpriteSurfaces::Made& picture : made) {
    const int area = picture.width * picture.height;
    const bool quick =
        picture.from == SpriteSurfaces::Made::From::Tint
            ? area < largeTint
            : picture.from == SpriteSurfaces::Made::From::File && area < SpriteSurfaces::kQuickArea;
    EXPECT_TRUE(quick) << picture.path << " " << FromName(picture.from) << " at " << picture.width
                       << " x " << picture.height << " during play";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, MilestoneFramesTest,
                         ::testing::Values(engine::Screen{640, 1136, {0, 0, 640, 1136}}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game::testing
