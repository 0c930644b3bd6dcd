// The window game's peak memory against a bare SDL window (bare_window): the whole process's
// VmHWM (/proc/PID/status) (a) at the first frame of the start screen (--quit-at-start-screen)
// and (b) after a perfect-bot run of a given number of frames (by default 36000, ten minutes at
// 60 Hz, unpaced: each frame a 1/60 s step of a virtual clock, as fast as the machine allows;
// --real-time plays them on the real clock), each next to a bare window's run. Runs alternate
// so the machine's state falls on all alike; prints min/median/max in MiB and the per-run
// ratios against the targets. Needs a display (Xvfb will do).
//   memory_bench [--runs N] [--frames N] [--real-time] [--game PATH] [--bare PATH]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "whole/ChildProcess.h"

namespace {

// How far above a bare window the game may reach.
constexpr double kStartTarget = 3.0;
constexpr double kPlayTarget = 3.5;

double MiB(long kib) {
  return static_cast<double>(kib) / 1024;
}

void PrintRatios(const char* what, const std::vector<double>& ratios, double target) {
  bench::PrintSpread(what, ratios, "x");
  const double median = bench::SpreadOf(ratios).median;
  std::printf("%-44s median %.2f x, target <= %.1f x: %s\n", "", median, target,
              median <= target ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::string game = (here.parent_path() / "blockhop").string();
  std::string bare = (here / "bare_window").string();
  int runs = 3;
  std::string frames = "36000";
  bool realTime = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--real-time") {
      realTime = true;
    } else if (i + 1 < argc && flag == "--runs") {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && flag == "--frames") {
      frames = argv[++i];
    } else if (i + 1 < argc && flag == "--game") {
      game = argv[++i];
    } else if (i + 1 < argc && flag == "--bare") {
      bare = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: memory_bench [--runs N] [--frames N] [--real-time] [--game PATH] "
                   "[--bare PATH]\n");
      return 2;
    }
  }
  // The sound runs as on a player's machine, written nowhere, where no card is (as under Xvfb).
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "memory_bench: needs a display (DISPLAY is not set)\n");
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("memory_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string errors = (dir / "errors.txt").string();
  std::vector<double> start, startBare, play, playBare;
  for (int run = 0; run < runs; ++run) {
    const std::string tag = std::to_string(run);
    std::vector<std::string> playArgs = {game,
                                         "--save",
                                         (dir / ("play" + tag + ".db")).string(),
                                         "--seed",
                                         tag,
                                         "--autoplay",
                                         "perfect",
                                         "--quit-after-frames",
                                         frames};
    if (!realTime) playArgs.push_back("--unpaced");
    const bench::ChildRun s = bench::RunChild(
        {game, "--save", (dir / ("start" + tag + ".db")).string(), "--quit-at-start-screen"},
        errors);
    const bench::ChildRun sb = bench::RunChild({bare}, errors);
    const bench::ChildRun p = bench::RunChild(playArgs, errors);
    const bench::ChildRun pb = bench::RunChild({bare}, errors);
    if (!s.ok || !sb.ok || !p.ok || !pb.ok) {
      std::fprintf(stderr, "memory_bench: a run failed (see %s)\n", errors.c_str());
      return 1;
    }
    start.push_back(MiB(s.peakKiB));
    startBare.push_back(MiB(sb.peakKiB));
    play.push_back(MiB(p.peakKiB));
    playBare.push_back(MiB(pb.peakKiB));
  }
  std::filesystem::remove_all(dir);
  std::printf("peak RSS (VmHWM, whole process); play run: %s frames, %s clock\n", frames.c_str(),
              realTime ? "real" : "unpaced virtual");
  bench::PrintSpread("(a) game at its start screen", start, "MiB");
  bench::PrintSpread("    bare SDL window, its run beside (a)", startBare, "MiB");
  PrintRatios("    (a) / bare per run", bench::Ratios(start, startBare), kStartTarget);
  bench::PrintSpread("(b) game after the bot's run", play, "MiB");
  bench::PrintSpread("    bare SDL window, its run beside (b)", playBare, "MiB");
  PrintRatios("    (b) / bare per run", bench::Ratios(play, playBare), kPlayTarget);
  return 0;
}
