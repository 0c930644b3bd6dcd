// The game's frames are drawn only where they changed (moved pixels, a scrolled frame, redrawn
// rectangles); through a real run, each such frame must be the frame drawn whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ImageDiff.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "core/GameManager.h"
#include "engine/render/Renderer.h"
#include "engine/render/VideoBackend.h"
#include "scene/GameScene.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<engine::Renderer> OffscreenRenderer(engine::Application& app) {
  std::string error;
  auto backend =
      engine::CreateVideoBackend(engine::VideoBackendKind::Offscreen, app.screen(), error);
  EXPECT_TRUE(backend) << error;
  if (!backend) return nullptr;
  auto renderer = std::make_unique<engine::Renderer>(app, std::move(backend));
  AddGameOverlays(*renderer, app);
  return renderer;
}

TEST(PartialRedrawTest, EveryFrameOfARunIsTheFrameDrawnWhole) {
  SessionOptions options;
  options.seed = 3;
  options.language = "en";
  GameSession session(options);
  engine::Application& app = session.app();
  std::unique_ptr<engine::Renderer> drawn = OffscreenRenderer(app);
  // Draws every frame whole, so its pictures are asked for as often (exact sizes and baked tints
  // come with asking).
  std::unique_ptr<engine::Renderer> whole = OffscreenRenderer(app);
  ASSERT_TRUE(drawn && whole);
  std::unique_ptr<Bot> bot = MakeBot("perfect", 2);
  const fs::path dir = fs::temp_directory_path() / ("blockhop_partial_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string partPath = (dir / "part.png").string();
  const std::string wholePath = (dir / "whole.png").string();

  bool started = false;
  int checks = 0;
  constexpr int kFrames = 1020;
  constexpr int kEvery = 53;  // checked at frames of every phase of a landing's few seconds
  // 17 seconds: the title, then landings with the camera lifting, clouds drifting, confetti.
  for (int frame = 1; frame <= kFrames; ++frame) {
    if (!started && GameManager::Instance()->GetGameState() == GameState::Prepare) {
      GameManager::Instance()->StartGame();
      started = true;
    }
    if (started) bot->BeforeFrame(app);
    app.StepFrame();
    whole->DrawWholeNextFrame();
    if (frame % kEvery != 0) {
      whole->Render();
      drawn->Render();
      continue;
    }
    ASSERT_TRUE(drawn->SaveScreenshot(partPath));
    ASSERT_TRUE(whole->SaveScreenshot(wholePath));
    std::string error;
    const imagediff::Image part = imagediff::Load(partPath, error);
    const imagediff::Image all = imagediff::Load(wholePath, error);
    ASSERT_TRUE(part.IsValid() && all.IsValid()) << error;
    const imagediff::Stats stats = imagediff::Compare(all, part, imagediff::Tolerance{});
    EXPECT_EQ(stats.maxChannel, 0) << "frame " << frame << ": " << stats.Describe({});
    ++checks;
  }
  EXPECT_TRUE(started);
  EXPECT_EQ(checks, kFrames / kEvery);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game::testing
