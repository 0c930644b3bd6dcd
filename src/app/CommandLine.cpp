#include "app/CommandLine.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <thread>

#include "app/ScreenText.h"

namespace game {
namespace {

// The simulator keeps one record per run, so the count is held to what a long soak needs.
constexpr int kMaxSimRuns = 1000000;
// Worker processes for the simulator: far above any core count, far below the process limit.
constexpr int kMaxSimJobs = 1024;

// One worker per core by default; 1 where the count is unknown.
int DefaultSimJobs() {
  return static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(kMaxSimJobs)));
}

// A seed: a whole number that fits in 64 bits. A larger one is refused, not clamped, so two
// different seeds never quietly become the same run.
bool ParseSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [used, ec] = std::from_chars(text.data(), end, seed);
  return ec == std::errc() && used == end && !text.empty();
}

// Adds a --seed option to `app` read as text and parsed by ParseSeed once CLI11 is done.
CLI::Option* AddSeedOption(CLI::App& app, std::string& text, const std::string& help) {
  return app.add_option("--seed", text, help)
      ->check(CLI::Validator(
          [](std::string& value) {
            std::uint64_t seed = 0;
            return ParseSeed(value, seed)
                       ? std::string()
                       : "expected a whole number from 0 to " + std::to_string(UINT64_MAX) +
                             ", got \"" + value + "\"";
          },
          "UINT64"));
}

// The script must be standard input ("-") or a regular file: a folder reads as an empty
// script, and a fifo or a device could block or never end.
bool CheckScriptPath(const std::string& path, std::string& error) {
  if (path == "-" || path.empty()) return true;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = "--script: cannot read \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = "--script: \"" + path + "\" is a folder, not a script file";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "--script: \"" + path + "\" is not a regular file (a fifo or a device); use - for " +
            "standard input";
    return false;
  }
  return true;
}

}  // namespace

const char* GameVersion() {
  return BLOCKHOP_VERSION;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& out, int& exitCode) {
  CLI::App cli{"Blockhop: stack the sliding blocks, one jump at a time."};
  // Defaults are shown only where an option has a value of its own; an option left empty
  // (seed, save file, data folder, language, screen) says in words what happens instead.
  cli.set_version_flag("--version", std::string("blockhop ") + GameVersion(),
                       "Print the version and exit");
  std::string seed, simSeed = std::to_string(out.simOptions.seed);
  cli.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
  cli.add_option("--script", out.script,
                 "Script of commands ('-' = stdin); in the window its lines run between frames as "
                 "they arrive");
  auto* seedOption = AddSeedOption(cli, seed, "Seed of the random generator (default: clock)");
  auto* saveOption =
      cli.add_option("--save", out.session.savePath, "Save-store file (default: user data folder)");
  cli.add_option("--data", out.session.dataDir, "Designer data folder (default: installed assets)")
      ->check(CLI::ExistingDirectory);
  auto* languageOption = cli.add_option("--language", out.session.language,
                                        "Device language, e.g. en or ja (default: the system's)");
  std::string screen, safeArea, platform = "other";
  auto* screenOption =
      cli.add_option("--screen", screen, "Screen size in pixels, WxH (default 640x1136)");
  auto* safeAreaOption = cli.add_option("--safe-area", safeArea,
                                        "The device's safe rectangle X,Y,W,H in pixels, origin "
                                        "bottom left (default: the whole screen)");
  cli.add_option("--platform", platform, "Platform kind: android, ios or other")
      ->check(CLI::IsMember({"android", "ios", "other"}))
      ->capture_default_str();
  auto* autoplayOption =
      cli.add_option("--autoplay", out.windowBot,
                     "In the window, let a bot play every game (perfect or casual)")
          ->check(CLI::IsMember({"perfect", "casual"}));
  cli.add_flag("--quit-after-first-frame", out.quitAfterFirstFrame,
               "Close the window once the first frame is shown (for measuring the start)");
  cli.add_flag("--quit-at-start-screen", out.quitAtStartScreen,
               "Close the window once the start screen is shown (for measuring the start)");
  auto* quitAtStackOption =
      cli.add_option("--quit-at-stack", out.quitAtStack,
                     "Close the window once a game's stack reaches N (for measuring runs)")
          ->check(CLI::PositiveNumber);
  auto* quitAfterFramesOption =
      cli.add_option("--quit-after-frames", out.quitAfterFrames,
                     "Close the window once N frames are shown (for measuring runs)")
          ->check(CLI::PositiveNumber);
  auto* frameTimesOption = cli.add_option(
      "--frame-times", out.frameTimes,
      "Write one line per window frame to FILE: frame, stack, microseconds from the start of "
      "its update to the end of its present");
  auto* unpacedOption = cli.add_flag(
      "--unpaced", out.unpaced,
      "In the window, run each next frame at once, as a 1/60 s step of a virtual clock (for "
      "measuring frame costs of long runs quickly)");
  auto* exactWindowOption = cli.add_flag(
      "--exact-window", out.exactWindow,
      "Open the window at exactly --screen's size, not fitted to the desktop (for measuring "
      "at a device's size)");
  CLI::App* sim = cli.add_subcommand("sim", "Play many headless runs with a bot and sum them up");
  SimOptions& so = out.simOptions;
  sim->add_option("--runs", so.runs, "Number of runs")
      ->check(CLI::Range(1, kMaxSimRuns))
      ->capture_default_str();
  AddSeedOption(*sim, simSeed, "Seed from which each run's seed is derived")->capture_default_str();
  sim->add_option("--bot", so.bot, "Who plays: perfect or casual")
      ->check(CLI::IsMember({"perfect", "casual"}))
      ->capture_default_str();
  sim->add_option("--max-stack", so.maxStack,
                  "End a run once the stack reaches K (default: no end)")
      ->check(CLI::PositiveNumber);
  sim->add_option("--rebase-blocks", so.rebaseBlocks,
                  "Shift the world down every K blocks instead of the scene's value (0: never)")
      ->check(CLI::NonNegativeNumber);
  so.jobs = DefaultSimJobs();
  sim->add_option("--jobs", so.jobs,
                  "Worker processes playing the runs; 1 plays them all in this process "
                  "(default: the number of cores)")
      ->check(CLI::Range(1, kMaxSimJobs).description("1 to " + std::to_string(kMaxSimJobs)));
  sim->add_flag("--json", out.simJson, "Print the summary as one line of JSON");
  sim->add_flag("--log-progress", so.logProgress,
                "Without a terminal, log runs done, time and peak memory at 1, 2, 5, 10... runs");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return false;
  }
  if (*sim) {
    out.sim = true;
    so.dataDir = out.session.dataDir;
    ParseSeed(simSeed, so.seed);  // checked by its validator
    // A run told where to stop plays until it gets there, however long that takes.
    if (so.maxStack) so.timeCapSeconds = std::numeric_limits<double>::infinity();
    return true;
  }
  // An option given with an empty value is a mistake (an unset variable in a script), never a
  // quiet way to its default.
  for (const CLI::Option* option :
       {languageOption, screenOption, safeAreaOption, frameTimesOption}) {
    if (option->count() > 0 && option->as<std::string>().empty()) {
      std::fprintf(stderr, "%s: expected a value, got an empty one\n", option->get_name().c_str());
      exitCode = 2;
      return false;
    }
  }
  if (out.headless && *autoplayOption) {
    std::fprintf(stderr,
                 "--autoplay: only the window has a bot playing; a --headless run plays "
                 "its script (use its bot command)\n");
    exitCode = 2;
    return false;
  }
  // The window's measuring options; a headless run is timed by its script's frames.
  for (const CLI::Option* option : {quitAtStackOption, quitAfterFramesOption, frameTimesOption,
                                    unpacedOption, exactWindowOption}) {
    if (out.headless && option->count() > 0) {
      std::fprintf(stderr, "%s: only for the window, not with --headless\n",
                   option->get_name().c_str());
      exitCode = 2;
      return false;
    }
  }
  if (*seedOption) {
    std::uint64_t value = 0;
    ParseSeed(seed, value);
    out.session.seed = value;
  }
  const ScreenFault fault = ReadScreen(screen, safeArea, out.session.screen);
  if (fault.part != ScreenFault::Part::None) {
    const char* option = fault.part == ScreenFault::Part::Size ? "--screen" : "--safe-area";
    std::fprintf(stderr, "%s: %s\n", option, fault.message.c_str());
    exitCode = 2;
    return false;
  }
  out.screenGiven = !screen.empty();
  out.session.platform = platform == "android" ? engine::PlatformKind::Android
                         : platform == "ios"   ? engine::PlatformKind::IOS
                                               : engine::PlatformKind::Other;
  // An empty --save is a mistake, never a quiet way to the player's real save.
  if (saveOption->count() > 0 && out.session.savePath.empty()) {
    std::fprintf(stderr, "--save: expected a file path, got an empty one\n");
    exitCode = 2;
    return false;
  }
  if (out.session.savePath.empty()) out.session.savePath = DefaultSavePath();
  if (out.headless && out.script.empty()) {
    std::fprintf(stderr, "--headless needs --script FILE (or '-' for standard input)\n");
    exitCode = 2;
    return false;
  }
  if (std::string error; !CheckScriptPath(out.script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    exitCode = 2;
    return false;
  }
  return true;
}

}  // namespace game
