// Times whole starts of the game, interleaved run by run so the machine's noise falls on all
// alike: (a) a headless run of a one-line "quit" script, to its exit; (b) the window up to its
// first presented frame (--quit-after-first-frame prints a line then) against (c) the bare SDL
// window (bare_window), which prints the same line after its one present. For (b) and (c) both
// the time to that line and to the process's exit are kept. Prints min/median/max in ms and the
// ratios (b)/(c); and (d) the window up to the first frame of its start screen (after the title,
// --quit-at-start-screen), the moment the browser build's start is timed to. The window rows
// need a display (Xvfb will do).
//   start_bench [--runs N] [--game PATH] [--bare PATH]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "whole/ChildProcess.h"

namespace {

// Milliseconds from spawning `args` to the first line it prints (`toLine`) and to its exit;
// false when it could not start or failed. Its error stream is dropped: a window run long enough
// to open the sound card says what it found, which is not the timer's business.
bool TimeRun(const std::vector<std::string>& args, double& toLine, double& toExit) {
  const bench::ChildRun run = bench::RunChild(args);
  toLine = run.toFirstLineMs;
  toExit = run.toExitMs;
  return run.ok;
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

  bench::PrintSpread("(a) headless start, quit script, to exit", headless, "ms");
  if (!display) {
    std::printf("no DISPLAY: window rows skipped (run under Xvfb)\n");
    return 0;
  }
  bench::PrintSpread("(b) window start to first present", window, "ms");
  bench::PrintSpread("(c) bare SDL window to its present", bareShown, "ms");
  bench::PrintSpread("(b)/(c) per run", bench::Ratios(window, bareShown), "x");
  bench::PrintSpread("(b') window, to exit", windowExit, "ms");
  bench::PrintSpread("(c') bare SDL window, to exit", bareExit, "ms");
  bench::PrintSpread("(b')/(c') per run", bench::Ratios(windowExit, bareExit), "x");
  bench::PrintSpread("(d) window start to its start screen", startScreen, "ms");
  return 0;
}
