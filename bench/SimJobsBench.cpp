// The simulator's worker processes against one process: the same batch of runs to stack 50 is
// played with --jobs 1 and with --jobs N in each iteration, and the speed-up and the efficiency
// (speed-up / N) are reported as counters, with the CPU time the workers and their parent spent
// against the one process's (cpuRatio: the cost of forking and merging, apart from a busy machine).
//
// Two references, in the same iteration, tell the splitting from the machine:
// - copiesEfficiency: N separate processes each playing one worker's share at once, against one
//   process playing them one after another. No splitting can beat it; `ofCopies` is the
//   simulator's efficiency as a share of it.
// - loopEfficiency: the same for a loop of arithmetic that touches no memory: what N busy
//   processors of this machine give against one (less than N where processors share their
//   execution units or slow down when all are busy).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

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

double Seconds(const std::function<void()>& work) {
  const auto began = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Wall seconds for `copies` forked processes doing `work` at once.
double SecondsForCopies(int copies, const std::function<void()>& work) {
  return Seconds([&] {
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        work();
        _exit(0);
      }
      if (pid > 0) children.push_back(pid);
    }
    for (const pid_t pid : children) waitpid(pid, nullptr, 0);
  });
}

// Independent integer chains, several per step so a processor's units are kept busy.
void ArithmeticLoop() {
  std::uint64_t a = 1, b = 2, c = 3, d = 4;
  for (std::uint64_t k = 0; k < 600'000'000; ++k) {
    a += k;
    b ^= a;
    c += b >> 1;
    d ^= c << 1;
    asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
  }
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
  game::SimOptions share = options;
  share.runs = kRunsPerJob;
  double alone = 0, split = 0, simSeconds = 0, aloneCpu = 0, splitCpu = 0;
  double copies = 0, loopAlone = 0, loopCopies = 0;
  for (auto _ : state) {
    options.jobs = 1;
    alone += SecondsToSimulate(options, simSeconds, aloneCpu);
    options.jobs = jobs;
    const double wall = SecondsToSimulate(options, simSeconds, splitCpu);
    split += wall;
    state.SetIterationTime(wall);
    copies += SecondsForCopies(jobs, [&] { game::Simulate(share); });
    loopAlone += Seconds(ArithmeticLoop);
    loopCopies += SecondsForCopies(jobs, ArithmeticLoop);
  }
  const double speedUp = split > 0 ? alone / split : 0;
  const double copiesEfficiency = copies > 0 ? alone / copies / jobs : 0;
  state.counters["jobs"] = jobs;
  state.counters["speedUp"] = speedUp;
  state.counters["efficiency"] = speedUp / jobs;
  state.counters["copiesEfficiency"] = copiesEfficiency;
  state.counters["ofCopies"] = copiesEfficiency > 0 ? speedUp / jobs / copiesEfficiency : 0;
  state.counters["loopEfficiency"] = loopCopies > 0 ? loopAlone / loopCopies : 0;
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
