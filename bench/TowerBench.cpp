// Cost of one headless frame with a tower of N blocks (the perfect bot builds it first and keeps
// playing while frames are timed), and the speed of the simulator on a short run.
#include <benchmark/benchmark.h>

#include <memory>

#include "TowerSetup.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/Simulator.h"
#include "core/GameManager.h"
#include "play/BlockProperties.h"

namespace {

using bench::Playing;
using bench::Stack;

void BM_FrameAtStack(benchmark::State& state) {
  const int height = static_cast<int>(state.range(0));
  game::SessionOptions options;
  options.seed = 1;
  options.language = "en";
  game::GameSession session(options);
  engine::Application& app = session.app();
  std::unique_ptr<game::Bot> bot = game::MakeBot("perfect", 2);
  if (!bench::BuildTower(app, *bot, height)) {
    state.SkipWithError("the bot fell before the tower was built");
    return;
  }
  state.counters["stackAtStart"] = Stack();
  for (auto _ : state) {
    bot->BeforeFrame(app);
    app.StepFrame();
  }
  state.counters["stackAtEnd"] = Stack();
  // Landed blocks go back to a pool: the scene holds 22 block objects at any height.
  state.counters["blockObjects"] =
      static_cast<double>(app.FindComponents<game::BlockProperties>().size());
  state.counters["stillPlaying"] = Playing() ? 1 : 0;
}
// A fixed 3000 frames (100 s of play, some 40 more blocks), so the tower stays near its height.
BENCHMARK(BM_FrameAtStack)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SimulatorRunToStack50(benchmark::State& state) {
  game::SimOptions options;
  options.maxStack = 50;
  double simSeconds = 0;
  int index = 0;
  for (auto _ : state) {
    const game::RunResult run = game::SimulateRun(options, index++);
    simSeconds += run.simSeconds;
    benchmark::DoNotOptimize(run.score);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["simSecondsPerWallSecond"] =
      benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorRunToStack50)->Unit(benchmark::kMillisecond);

}  // namespace
