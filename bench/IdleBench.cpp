// Measures the CPU the game's window takes while it idles on the title screen, against the bare
// SDL present loop (bare_loop) at the same frame rate: each program runs for a warm-up, then its
// CPU time (all threads, from the scheduler's nanosecond counts) is read from /proc over a fixed
// window; runs alternate so the machine's noise falls on both. Prints each's share of one core
// (min/median/max) and the ratio of each pair, for each window size asked (the game with --screen
// WxH --exact-window, the bare loop at the same size). Needs a display larger than the largest size
// (Xvfb will do).
//   idle_bench [--runs N] [--seconds S] [--sizes WxH,WxH] [--game PATH] [--bare PATH]
#include <fcntl.h>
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

// Seconds of CPU the process's threads have run so far: the first field of each thread's
// /proc/PID/task/TID/schedstat, in nanoseconds (the clock ticks of /proc/PID/stat are 10 ms, too
// coarse for a loop that runs a few milliseconds a second). < 0 when the process is gone.
double CpuSeconds(pid_t pid) {
  std::error_code error;
  double nanoseconds = 0;
  bool any = false;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    double ran = 0;
    if (in >> ran) {
      nanoseconds += ran;
      any = true;
    }
  }
  return any ? nanoseconds / 1e9 : -1;
}

// The share of one core `args` uses from `warmup` seconds after its start for `seconds`; < 0
// when it could not run or ended early.
double CoreShare(const std::vector<std::string>& args, double warmup, double seconds) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What the game says on its error stream (no sound card under Xvfb) is not the bench's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return -1;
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

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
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

// Alternating runs of the game idling on its title and of the bare loop, at one window size;
// prints the three lines. False when a run failed.
bool MeasureSize(const std::string& size, const std::string& game, const std::string& bare,
                 const std::string& save, int runs, double seconds) {
  std::vector<double> games;
  std::vector<double> bares;
  std::vector<double> ratios;
  for (int run = 0; run < runs; ++run) {
    // Four seconds in, the curtain is open and the title screen waits for a press.
    const double g =
        CoreShare({game, "--save", save, "--screen", size, "--exact-window"}, 4, seconds);
    const double b = CoreShare({bare, size}, 4, seconds);
    if (g < 0 || b <= 0) {
      std::fprintf(stderr, "idle_bench: a run at %s failed (game %.3f, bare %.3f)\n", size.c_str(),
                   g, b);
      return false;
    }
    games.push_back(g * 100);
    bares.push_back(b * 100);
    ratios.push_back(g / b);
  }
  const Spread g = Of(games);
  const Spread b = Of(bares);
  const Spread r = Of(ratios);
  std::printf("%-10s game on the title screen  min %6.1f  median %6.1f  max %6.1f %% of a core\n",
              size.c_str(), g.min, g.median, g.max);
  std::printf("%-10s bare present loop         min %6.1f  median %6.1f  max %6.1f %% of a core\n",
              "", b.min, b.median, b.max);
  std::printf(
      "%-10s game / bare per run       min %6.2f  median %6.2f  max %6.2f x  (%d runs of "
      "%.0f s; target <= 1.00 x: %s)\n",
      "", r.min, r.median, r.max, runs, seconds, r.median <= 1.0 ? "ok" : "OVER");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path here = std::filesystem::path(argv[0]).parent_path();
  int runs = 5;
  double seconds = 6;
  std::string sizes = "519x921,1920x1200";
  std::string game = (here / ".." / "blockhop").string();
  std::string bare = (here / "bare_loop").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
    if (flag == "--sizes") sizes = argv[i + 1];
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
  int status = 0;
  for (const std::string& size : Split(sizes)) {
    if (!MeasureSize(size, game, bare, save, runs, seconds)) status = 1;
  }
  std::filesystem::remove(save);
  return status;
}
