// Cost of one rendered frame of the game (update, physics, drawing into an offscreen surface with
// the game's software painter) against a frame that only clears the same surface on the same
// painter, measured in the same run. The `xClear` counter is the ratio the frame budget is set
// in; a tower of 10 and of 1000 blocks are drawn at the same difficulty level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "TowerSetup.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "core/GameManager.h"
#include "engine/render/Renderer.h"
#include "engine/render/VideoBackend.h"
#include "scene/GameScene.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::Playing;
using bench::Stack;

// Microseconds of one clear-and-end frame on `backend`, the best of a few batches. The colour
// alternates, so that every frame really clears (a frame the same as the one before costs
// nothing).
double ClearFrameMicros(engine::VideoBackend& backend) {
  double best = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = Clock::now();
    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) {
      backend.Begin(engine::Color::Hex(i % 2 ? 0x87ceeb : 0x86cdea));
      backend.End();
    }
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    best = std::min(best, took.count() / kFrames);
  }
  return best;
}

void BM_RenderedFrame(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  game::SessionOptions options;
  options.seed = 1;
  options.language = "en";
  options.screen = {static_cast<int>(state.range(1)), static_cast<int>(state.range(2))};
  game::GameSession session(options);
  engine::Application& app = session.app();
  std::string error;
  auto backend =
      engine::CreateVideoBackend(engine::VideoBackendKind::Offscreen, app.screen(), error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Renderer renderer(app, std::move(backend));
  game::AddGameOverlays(renderer, app);

  std::unique_ptr<game::Bot> bot = game::MakeBot("perfect", 2);
  if (!bench::BuildTower(app, *bot, height)) {
    state.SkipWithError("the bot fell before the tower was built");
    return;
  }
  // Ten seconds of play drawn first, so the pictures the painter keeps (sizes, tints, turns of
  // the particles) are made, as they are a few seconds into a real run.
  for (int frame = 0; frame < 600; ++frame) {
    bot->BeforeFrame(app);
    app.StepFrame();
    renderer.Render();
  }

  const double clear = ClearFrameMicros(renderer.backend());
  double framesMicros = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    bot->BeforeFrame(app);
    app.StepFrame();
    renderer.Render();
    framesMicros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  state.counters["clearUs"] = clear;
  state.counters["xClear"] = framesMicros / static_cast<double>(state.iterations()) / clear;
  state.counters["stackAtEnd"] = Stack();
  state.counters["stillPlaying"] = Playing() ? 1 : 0;
}
// 1800 frames (30 s of play) per repetition: a dozen blocks arrive and land, some perfectly.
BENCHMARK(BM_RenderedFrame)
    ->ArgNames({"stack", "w", "h"})
    ->Args({10, 640, 1136})
    ->Args({1000, 640, 1136})
    ->Args({10, 1080, 2340})
    ->Args({1000, 1080, 2340})
    ->Iterations(1800)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
