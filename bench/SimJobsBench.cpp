// The simulator's worker processes against one process: the same batch of runs to stack 50 is
// played with --jobs 1 and with --jobs N in each iteration, and the speed-up and the efficiency
// (speed-up / N) are reported as counters, with the CPU time the workers and their parent spent
// against the one process's (cpuRatio: the cost of forking and merging, apart from a busy machine).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/GameSession.h"
#include "app/Simulator.h"

namespace {

// Runs per worker in a batch: enough that starting the workers (a fork of the loaded game costs
// some 10 ms here) and the batch's tail are small against the play.
constexpr int kRunsPerJob = 16;
constexpr int kStack = 50;

// CPU seconds of this process and of its children that have ended.
double CpuSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime}) total += t.tv_sec + t.tv_usec * 1e-6;
  }
  return total;
}

double SecondsToSimulate(const game::SimOptions& options, double& simSeconds, double& cpu) {
  const auto began = std::chrono::steady_clock::now();
  const double cpuBefore = CpuSeconds();
  const game::SimReport report = game::Simulate(options);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  cpu += CpuSeconds() - cpuBefore;
  simSeconds = 0;
  for (const game::RunResult& r : report.runs) simSeconds += r.simSeconds;
  return wall;
}

void BM_SimulatorJobs(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  game::SimOptions options;
  options.maxStack = kStack;
  options.runs = kRunsPerJob * jobs;
  options.data = game::LoadSharedGameData("");
  double alone = 0, split = 0, simSeconds = 0, aloneCpu = 0, splitCpu = 0;
  for (auto _ : state) {
    options.jobs = 1;
    alone += SecondsToSimulate(options, simSeconds, aloneCpu);
    options.jobs = jobs;
    const double wall = SecondsToSimulate(options, simSeconds, splitCpu);
    split += wall;
    state.SetIterationTime(wall);
  }
  const double speedUp = split > 0 ? alone / split : 0;
  state.counters["jobs"] = jobs;
  state.counters["speedUp"] = speedUp;
  state.counters["efficiency"] = speedUp / jobs;
  state.counters["cpuRatio"] = aloneCpu > 0 ? splitCpu / aloneCpu : 0;
  state.counters["simSecondsPerWallSecond"] =
      split > 0 ? simSeconds * static_cast<double>(state.iterations()) / split : 0;
}

void JobCounts(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int jobs : {2, 4}) {
    if (jobs < cores) b->Arg(jobs);
  }
  b->Arg(cores);
}
BENCHMARK(BM_SimulatorJobs)
    ->Apply(JobCounts)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
