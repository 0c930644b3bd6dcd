#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

namespace game {

bool ParseCommandLine(int argc, char** argv, CommandLine& out, int& exitCode) {
  CLI::App cli{"Blockhop: stack the sliding blocks, one jump at a time."};
  cli.option_defaults()->always_capture_default();
  std::uint64_t seed = 0;
  cli.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
  cli.add_option("--script", out.script, "Script of commands for --headless ('-' = stdin)");
  auto* seedOption = cli.add_option("--seed", seed, "Seed of the random generator (default: clock)");
  cli.add_option("--save", out.session.savePath, "Save-store file (default: user data folder)");
  cli.add_option("--data", out.session.dataDir, "Designer data folder (default: installed assets)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--language", out.session.language, "Device language, e.g. en or ja");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return false;
  }
  if (*seedOption) out.session.seed = seed;
  if (out.session.savePath.empty()) out.session.savePath = DefaultSavePath();
  if (out.headless && out.script.empty()) {
    std::fprintf(stderr, "--headless needs --script FILE (or '-' for standard input)\n");
    exitCode = 2;
    return false;
  }
  return true;
}

}  // namespace game
