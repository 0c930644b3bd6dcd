#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

namespace game {
namespace {

// "1080x2340" -> 1080, 2340.
bool ParseSize(const std::string& text, int& w, int& h) {
  char x = 0;
  std::istringstream in(text);
  return (in >> w >> x >> h) && (x == 'x' || x == 'X') && in.eof() && w > 0 && h > 0;
}

// "0,102,1080,2148" -> the rectangle.
bool ParseRect(const std::string& text, engine::Rect& r) {
  char c1 = 0, c2 = 0, c3 = 0;
  std::istringstream in(text);
  return (in >> r.x >> c1 >> r.y >> c2 >> r.width >> c3 >> r.height) && in.eof() && c1 == ',' &&
         c2 == ',' && c3 == ',' && r.width > 0 && r.height > 0;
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
  std::uint64_t seed = 0;
  cli.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
  cli.add_option("--script", out.script, "Script of commands for --headless ('-' = stdin)");
  auto* seedOption =
      cli.add_option("--seed", seed, "Seed of the random generator (default: clock)");
  cli.add_option("--save", out.session.savePath, "Save-store file (default: user data folder)");
  cli.add_option("--data", out.session.dataDir, "Designer data folder (default: installed assets)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--language", out.session.language,
                 "Device language, e.g. en or ja (default: the system's)");
  std::string screen, safeArea, platform = "other";
  cli.add_option("--screen", screen, "Screen size in pixels, WxH (default 640x1136)");
  cli.add_option("--safe-area", safeArea,
                 "The device's safe rectangle X,Y,W,H in pixels, origin "
                 "bottom left (default: the whole screen)");
  cli.add_option("--platform", platform, "Platform kind: android, ios or other")
      ->check(CLI::IsMember({"android", "ios", "other"}))
      ->capture_default_str();
  cli.add_option("--autoplay", out.windowBot,
                 "In the window, let a bot play every game (perfect or casual)")
      ->check(CLI::IsMember({"perfect", "casual"}));
  CLI::App* sim = cli.add_subcommand("sim", "Play many headless runs with a bot and sum them up");
  SimOptions& so = out.simOptions;
  sim->add_option("--runs", so.runs, "Number of runs")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  sim->add_option("--seed", so.seed, "Seed from which each run's seed is derived")
      ->capture_default_str();
  sim->add_option("--bot", so.bot, "Who plays: perfect or casual")
      ->check(CLI::IsMember({"perfect", "casual"}))
      ->capture_default_str();
  sim->add_option("--max-stack", so.maxStack,
                  "End a run once the stack reaches K (default: no end)")
      ->check(CLI::PositiveNumber);
  sim->add_option("--rebase-blocks", so.rebaseBlocks,
                  "Shift the world down every K blocks instead of the scene's value (0: never)")
      ->check(CLI::NonNegativeNumber);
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
    // A run told where to stop plays until it gets there, however long that takes.
    if (so.maxStack) so.timeCapSeconds = std::numeric_limits<double>::infinity();
    return true;
  }
  if (*seedOption) out.session.seed = seed;
  engine::Screen& s = out.session.screen;
  if (!screen.empty() && !ParseSize(screen, s.width, s.height)) {
    std::fprintf(stderr, "--screen: expected WxH in pixels, e.g. 1080x2340, got \"%s\"\n",
                 screen.c_str());
    exitCode = 2;
    return false;
  }
  s.safeArea = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  if (!safeArea.empty()) {
    engine::Rect r;
    if (!ParseRect(safeArea, r) || r.x < 0 || r.y < 0 || r.x + r.width > s.width ||
        r.y + r.height > s.height) {
      std::fprintf(stderr, "--safe-area: expected X,Y,W,H inside the %dx%d screen, got \"%s\"\n",
                   s.width, s.height, safeArea.c_str());
      exitCode = 2;
      return false;
    }
    s.safeArea = r;
  }
  out.screenGiven = !screen.empty();
  out.session.platform = platform == "android" ? engine::PlatformKind::Android
                         : platform == "ios"   ? engine::PlatformKind::IOS
                                               : engine::PlatformKind::Other;
  if (out.session.savePath.empty()) out.session.savePath = DefaultSavePath();
  if (out.headless && out.script.empty()) {
    std::fprintf(stderr, "--headless needs --script FILE (or '-' for standard input)\n");
    exitCode = 2;
    return false;
  }
  return true;
}

}  // namespace game
