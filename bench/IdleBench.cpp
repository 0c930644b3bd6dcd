// Measures the CPU the game's window takes while it idles on the title screen, against the bare
// SDL present loop (bare_loop) at the same frame rate: each program runs for a warm-up, then its
// CPU time (user + system, all threads) is read from /proc over a fixed window; runs alternate
// so the machine's noise falls on both. Prints each's share of one core (min/median/max) and the
// ratio of each pair. Needs a display (Xvfb will do).
//   idle_bench [--runs N] [--seconds S] [--game PATH] [--bare PATH]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Seconds of CPU the process has used so far (utime + stime of /proc/PID/stat).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core `args` uses from `warmup` seconds after its start for `seconds`; < 0
// when it could not run or ended early.
double CoreShare(const std::vector<std::string>& args, double warmup, double seconds) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
  const auto begin = std::chrono::steady_clock::now();
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double after = CpuSeconds(pid);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (before < 0 || after < 0) return -1;
  return (after - before) / wall;
}

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path here = std::filesystem::path(argv[0]).parent_path();
  int runs = 5;
  double seconds = 6;
  std::string game = (here / ".." / "blockhop").string();
  std::string bare = (here / "bare_loop").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    if (flag == "--game") game = argv[i + 1];
    if (flag == "--bare") bare = argv[i + 1];
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "idle_bench: needs a display (DISPLAY is not set)\n");
    return 2;
  }
  const std::string save =
      (std::filesystem::temp_directory_path() / ("idle_bench_" + std::to_string(getpid()) + ".db"))
          .string();
  std::vector<double> games;
  std::vector<double> bares;
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    // Four seconds in, the curtain is open and the title screen waits for a press.
    const double g = CoreShare({game, "--save", save}, 4, seconds);
    const double b = CoreShare({bare}, 4, seconds);
    if (g < 0 || b <= 0) {
      std::fprintf(stderr, "idle_bench: a run failed (game %.3f, bare %.3f)\n", g, b);
      return 1;
    }
    games.push_back(g * 100);
    bares.push_back(b * 100);
    ratios.push_back(g / b);
  }
  std::filesystem::remove(save);
  const Spread g = Of(games);
  const Spread b = Of(bares);
  const Spread r = Of(ratios);
  std::printf("game on the title screen   min %6.1f  median %6.1f  max %6.1f %% of a core\n", g.min,
              g.median, g.max);
  std::printf("bare present loop          min %6.1f  median %6.1f  max %6.1f %% of a core\n", b.min,
              b.median, b.max);
  std::printf(
      "game / bare per run        min %6.2f  median %6.2f  max %6.2f x  (%d runs of %.0f s)\n",
      r.min, r.median, r.max, runs, seconds);
  return 0;
}
