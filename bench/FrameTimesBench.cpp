// Frame times over a whole run in the window: the perfect bot plays one game to a given stack
// at each device size (the window exactly that size), the game writes each frame's time from
// the start of its update to the end of its present (--frame-times), and this prints the
// median, the 99th percentile and the maximum, the stack at the worst frame, and the five worst
// frames with their stacks, against the targets. By default the frames run unpaced (--unpaced:
// each next frame at once, a 1/60 s step of a virtual clock, so a run of minutes takes a
// fraction of that and each frame still does a whole frame's work); --real-time plays on the
// real clock instead. Needs a display as tall as the largest size (Xvfb will do).
//   frame_times_bench [--stack N] [--sizes WxH,WxH] [--seed S] [--real-time] [--game PATH]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "whole/ChildProcess.h"

namespace {

// Targets a player would feel: no frame over half a 60 Hz frame, and 99 in 100 within a quarter.
constexpr double kMaxTargetMs = 8;
constexpr double kP99TargetMs = 4;

struct Frame {
  long number = 0;
  int stack = 0;
  double ms = 0;
};

std::vector<Frame> ReadFrames(const std::filesystem::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  Frame f;
  long micros = 0;
  while (in >> f.number >> f.stack >> micros) {
    f.ms = static_cast<double>(micros) / 1000;
    frames.push_back(f);
  }
  return frames;
}

// The value below which `share` of the sorted `ms` lie (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
  const std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(sorted.size()));
  return sorted[std::min(rank, sorted.size() - 1)];
}

const char* Verdict(double value, double target) {
  return value <= target ? "ok" : "OVER";
}

// The first frame is the start's (the art is drawn for the first time before anything is
// shown): start_bench times it; it is printed apart and left out of the figures.
void Report(const std::string& size, std::vector<Frame> frames) {
  const Frame first = frames.front();
  frames.erase(frames.begin());
  if (frames.empty()) return;
  std::vector<double> ms;
  for (const Frame& f : frames) ms.push_back(f.ms);
  std::sort(ms.begin(), ms.end());
  std::sort(frames.begin(), frames.end(),
            [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
  const double p99 = Percentile(ms, 0.99);
  const double max = ms.back();
  std::printf(
      "%-10s %zu frames  median %6.2f  p99 %6.2f (%s <= %.0f)  max %6.2f ms (%s <= %.0f)"
      "  worst at stack %d\n",
      size.c_str(), frames.size(), Percentile(ms, 0.5), p99, Verdict(p99, kP99TargetMs),
      kP99TargetMs, max, Verdict(max, kMaxTargetMs), kMaxTargetMs, frames.front().stack);
  std::printf("%-10s first frame (left out) %.2f ms; worst 5:", "", first.ms);
  for (std::size_t i = 0; i < std::min<std::size_t>(5, frames.size()); ++i) {
    std::printf("  %.2f ms (frame %ld, stack %d)", frames[i].ms, frames[i].number, frames[i].stack);
  }
  std::printf("\n");
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::string game = (here.parent_path() / "blockhop").string();
  std::string stack = "400";
  std::string seed = "5";
  std::string sizes = "640x1136,1080x2340";
  bool realTime = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--real-time") {
      realTime = true;
    } else if (i + 1 < argc && flag == "--stack") {
      stack = argv[++i];
    } else if (i + 1 < argc && flag == "--sizes") {
      sizes = argv[++i];
    } else if (i + 1 < argc && flag == "--seed") {
      seed = argv[++i];
    } else if (i + 1 < argc && flag == "--game") {
      game = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: frame_times_bench [--stack N] [--sizes WxH,WxH] [--seed S] "
                   "[--real-time] [--game PATH]\n");
      return 2;
    }
  }
  // The sound runs as on a player's machine, written nowhere, where no card is (as under Xvfb).
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "frame_times_bench: needs a display (DISPLAY is not set)\n");
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("frame_times_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::printf(
      "perfect bot to stack %s, seed %s, %s clock; frame = start of update to end of "
      "present\n",
      stack.c_str(), seed.c_str(), realTime ? "real" : "unpaced virtual (1/60 s steps)");
  int status = 0;
  for (const std::string& size : Split(sizes)) {
    const std::filesystem::path times = dir / ("frames_" + size + ".txt");
    std::vector<std::string> args = {game,
                                     "--save",
                                     (dir / ("save_" + size + ".db")).string(),
                                     "--seed",
                                     seed,
                                     "--autoplay",
                                     "perfect",
                                     "--screen",
                                     size,
                                     "--exact-window",
                                     "--quit-at-stack",
                                     stack,
                                     "--frame-times",
                                     times.string()};
    if (!realTime) args.push_back("--unpaced");
    const bench::ChildRun run = bench::RunChild(args, (dir / "errors.txt").string());
    const std::vector<Frame> frames = ReadFrames(times);
    if (!run.ok || frames.empty()) {
      std::fprintf(stderr, "frame_times_bench: the run at %s failed (see %s)\n", size.c_str(),
                   (dir / "errors.txt").c_str());
      status = 1;
      continue;
    }
    Report(size, frames);
  }
  if (status == 0) std::filesystem::remove_all(dir);
  return status;
}
