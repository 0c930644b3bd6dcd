// Cost of one headless frame of the game (update, physics steps, tweens; no drawing) while
// blocks stream in, and of building the scene.
#include <benchmark/benchmark.h>

#include "app/GameSession.h"
#include "core/GameManager.h"

namespace {

game::SessionOptions Options() {
  game::SessionOptions options;
  options.seed = 1;
  options.language = "en";
  return options;
}

void BM_FramePlaying(benchmark::State& state) {
  game::GameSession session(Options());
  engine::Application& app = session.app();
  app.StepSeconds(1);
  game::GameManager::Instance()->StartGame();
  app.StepSeconds(10);  // a few blocks sliding and resting
  for (auto _ : state) app.StepFrame();
}
BENCHMARK(BM_FramePlaying);

void BM_SceneLoad(benchmark::State& state) {
  game::GameSession session(Options());
  engine::Application& app = session.app();
  for (auto _ : state) {
    app.LoadSceneNow(game::GameSession::kSceneName);
    app.StepFrame();
  }
}
BENCHMARK(BM_SceneLoad);

}  // namespace

BENCHMARK_MAIN();
