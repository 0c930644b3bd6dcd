// Times whole starts of the game, interleaved run by run so the machine's noise falls on all
// alike: (a) a headless run of a one-line "quit" script, to its exit; (b) the window up to its
// first presented frame (--quit-after-first-frame prints a line then) against (c) the bare SDL
// window (bare_window), which prints the same line after its one present. For (b) and (c) both
// the time to that line and to the process's exit are kept. Prints min/median/max in ms and the
// ratios (b)/(c); and (d) the window up to the first frame of its start screen (after the title,
// --quit-at-start-screen), the moment the browser build's start is timed to. The window rows
// need a display (Xvfb will do).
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

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Milliseconds from spawning `args` to the first line it prints (`toLine`) and to its exit;
// false when it could not start, failed, or never printed. Its error stream is dropped.
bool TimeRun(const std::vector<std::string>& args, double& toLine, double& toExit) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // A window run long enough to open the sound card says what it found; not the timer's business.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const Clock::time_point begin = Clock::now();
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (!started) {
    close(out[0]);
    return false;
  }
  bool printed = false;
  char c = 0;
  while (read(out[0], &c, 1) == 1) {
    if (c == '\n' && !printed) {
      toLine = Ms(begin, Clock::now());
      printed = true;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  toExit = Ms(begin, Clock::now());
  close(out[0]);
  if (!printed) toLine = toExit;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  std::printf("%-40s min %8.2f  median %8.2f  max %8.2f %s  (%zu runs)\n", what, s.min, s.median,
              s.max, unit, v.size());
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size(); ++i) out.push_back(a[i] / b[i]);
  return out;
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

  std::vector<double> headless, window, windowExit, bareShown, bareExit, startScreen;
  for (int run = 0; run < runs; ++run) {
    // A fresh save file each time: a first start is the one that must be quick.
    const std::string save = (dir / ("save" + std::to_string(run) + ".db")).string();
    double line = 0, exit = 0;
    if (!TimeRun({game, "--headless", "--save", save, "--script", script}, line, exit)) {
      std::fprintf(stderr, "start_bench: %s --headless failed\n", game.c_str());
      return 1;
    }
    headless.push_back(exit);
    if (!display) continue;
    const std::string windowSave = (dir / ("window" + std::to_string(run) + ".db")).string();
    const std::string screenSave = (dir / ("screen" + std::to_string(run) + ".db")).string();
    double wLine = 0, wExit = 0, bLine = 0, bExit = 0, sLine = 0, sExit = 0;
    if (!TimeRun({game, "--save", windowSave, "--quit-after-first-frame"}, wLine, wExit) ||
        !TimeRun({bare}, bLine, bExit) ||
        !TimeRun({game, "--save", screenSave, "--quit-at-start-screen"}, sLine, sExit)) {
      std::fprintf(stderr, "start_bench: a window run failed (%s or %s)\n", game.c_str(),
                   bare.c_str());
      return 1;
    }
    window.push_back(wLine);
    windowExit.push_back(wExit);
    bareShown.push_back(bLine);
    bareExit.push_back(bExit);
    startScreen.push_back(sLine);
  }
  std::filesystem::remove_all(dir);

  Print("(a) headless start, quit script, to exit", headless);
  if (!display) {
    std::printf("no DISPLAY: window rows skipped (run under Xvfb)\n");
    return 0;
  }
  Print("(b) window start to first present", window);
  Print("(c) bare SDL window to its present", bareShown);
  Print("(b)/(c) per run", Ratios(window, bareShown), "x");
  Print("(b') window, to exit", windowExit);
  Print("(c') bare SDL window, to exit", bareExit);
  Print("(b')/(c') per run", Ratios(windowExit, bareExit), "x");
  Print("(d) window start to its start screen", startScreen);
  return 0;
}
