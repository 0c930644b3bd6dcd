// Times whole starts of the game, interleaved run by run so the machine's noise falls on all
// alike: (a) a headless run of a one-line "quit" script, (b) the window up to its first
// presented frame (--quit-after-first-frame) against (c) the bare SDL window (bare_window).
// Prints min/median/max of each in ms and the ratio (b)/(c). The window rows need a display.
//   start_bench [--runs N] [--game PATH] [--bare PATH]
#include <fcntl.h>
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
#include <string>
#include <vector>

extern char** environ;

namespace {

// Wall milliseconds from spawning `args` to its exit; negative when it failed.
double TimeRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - begin).count();
}

struct Stats {
  double min, median, max;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

void Print(const char* what, const std::vector<double>& v, const char* unit = "ms") {
  const Stats s = Summarise(v);
  std::printf("%-34s min %8.2f  median %8.2f  max %8.2f %s  (%zu runs)\n", what, s.min, s.median,
              s.max, unit, v.size());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::string game = (here.parent_path() / "blockhop").string();
  std::string bare = (here / "bare_window").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--game") == 0) game = argv[i + 1];
    if (std::strcmp(argv[i], "--bare") == 0) bare = argv[i + 1];
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("start_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "quit.txt").string();
  std::ofstream(script) << "quit\n";
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");

  std::vector<double> headless, window, reference, ratios;
  for (int run = 0; run < runs; ++run) {
    // A fresh save file each time: a first start is the one that must be quick.
    const std::string save = (dir / ("save" + std::to_string(run) + ".db")).string();
    const double h = TimeRun({game, "--headless", "--save", save, "--script", script});
    if (h < 0) {
      std::fprintf(stderr, "start_bench: %s --headless failed\n", game.c_str());
      return 1;
    }
    headless.push_back(h);
    if (!display) continue;
    const std::string windowSave = (dir / ("window" + std::to_string(run) + ".db")).string();
    const double w = TimeRun({game, "--save", windowSave, "--quit-after-first-frame"});
    const double b = TimeRun({bare});
    if (w < 0 || b < 0) {
      std::fprintf(stderr, "start_bench: a window run failed (%s or %s)\n", game.c_str(),
                   bare.c_str());
      return 1;
    }
    window.push_back(w);
    reference.push_back(b);
    ratios.push_back(w / b);
  }
  std::filesystem::remove_all(dir);

  Print("(a) headless start, quit script", headless);
  if (!display) {
    std::printf("no DISPLAY: window rows skipped (run under Xvfb)\n");
    return 0;
  }
  Print("(b) window start to first present", window);
  Print("(c) bare SDL window, one present", reference);
  Print("(b)/(c) per run", ratios, "x");
  std::printf("(b)/(c) of the medians: %.2fx\n",
              Summarise(window).median / Summarise(reference).median);
  return 0;
}
