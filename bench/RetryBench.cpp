// The way back into a run, from a death to the next decision, on the game clock: plays the
// player's fastest reasonable path headless (tap RETRY the first frame it takes taps, tap START,
// or an empty spot of the start screen, the first frame the start screen takes it) for a number
// of seeds, and prints each part and the whole against the targets.
//
//   retry_bench [--seeds N] [--first-seed S] [--data DIR] [--print-script]
//
// Game time is deterministic, so one run per seed is the figure; seeds differ in the first
// block's side and speed. --print-script prints the script of the first seed's START path,
// runnable with `blockhop --headless --seed S --save NEW_FILE --script FILE`.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/RetryPath.h"

namespace {

struct Options {
  int seeds = 8;
  std::uint64_t firstSeed = 1;
  std::string dataDir;
  bool printScript = false;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr,
               "retry_bench: %s\nusage: retry_bench [--seeds N] [--first-seed S] [--data DIR] "
               "[--print-script]\n",
               problem.c_str());
  std::exit(2);
}

long WholeNumber(const char* option, const char* text, long least) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < least) {
    Usage(std::string(option) + " needs a whole number of at least " + std::to_string(least) +
          ", got \"" + text + "\"");
  }
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--print-script") {
      o.printScript = true;
      continue;
    }
    if (i + 1 >= argc) Usage("unknown option or missing value: " + arg);
    const char* value = argv[++i];
    if (arg == "--seeds") {
      o.seeds = static_cast<int>(WholeNumber("--seeds", value, 1));
    } else if (arg == "--first-seed") {
      o.firstSeed = static_cast<std::uint64_t>(WholeNumber("--first-seed", value, 0));
    } else if (arg == "--data") {
      o.dataDir = value;
    } else {
      Usage("unknown option " + arg);
    }
  }
  return o;
}

const char* Verdict(double value, double target) {
  return value <= target ? "ok" : "OVER";
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const game::RetryTargets& t = game::kRetryTargets;
  std::printf(
      "death -> next decision, game seconds (targets: game over %.2f, start screen %.2f, "
      "first decision %.2f, total %.2f)\n",
      t.deathToGameOver, t.retryToStart, t.startToDecision, t.total);
  std::printf("%-6s %-8s %10s %13s %15s %8s\n", "seed", "tap", "game over", "start screen",
              "first decision", "total");
  double worst = 0;
  bool allMet = true;
  std::string script;
  for (int i = 0; i < options.seeds; ++i) {
    const std::uint64_t seed = options.firstSeed + static_cast<std::uint64_t>(i);
    for (const game::StartTap tap : {game::StartTap::StartButton, game::StartTap::Anywhere}) {
      const char* tapName = tap == game::StartTap::StartButton ? "START" : "anywhere";
      game::RetryPath path;
      try {
        game::RetryPathOptions run;
        run.seed = seed;
        run.dataDir = options.dataDir;
        run.startTap = tap;
        path = game::MeasureRetryPath(run);
      } catch (const std::exception& e) {
        std::printf("%-6llu %-8s %s\n", static_cast<unsigned long long>(seed), tapName, e.what());
        allMet = false;
        continue;
      }
      const bool met = path.deathToGameOver <= t.deathToGameOver &&
                       path.retryToStart <= t.retryToStart &&
                       path.startToDecision <= t.startToDecision && path.Total() <= t.total;
      allMet = allMet && met;
      worst = std::max(worst, path.Total());
      std::printf("%-6llu %-8s %10.3f %13.3f %15.3f %8.3f %s\n",
                  static_cast<unsigned long long>(seed), tapName, path.deathToGameOver,
                  path.retryToStart, path.startToDecision, path.Total(), met ? "ok" : "OVER");
      if (i == 0 && tap == game::StartTap::StartButton) {
        for (const std::string& line : path.script) script += line + "\n";
      }
    }
  }
  std::printf("worst total %.3f s against %.2f s: %s\n", worst, t.total, Verdict(worst, t.total));
  if (options.printScript) {
    std::printf("# script of seed %llu, START\n%s",
                static_cast<unsigned long long>(options.firstSeed), script.c_str());
  }
  return allMet ? 0 : 1;
}
