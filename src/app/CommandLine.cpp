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
  CLI::App* sim = cli.add_subcommand("sim", "Play many headless runs with a bot and sum them up");
  SimOptions& so = out.simOptions;
  sim->add_option("--runs", so.runs, "Number of runs")->check(CLI::PositiveNumber);
  sim->add_option("--seed", so.seed, "Seed from which each run's seed is derived");
  sim->add_option("--bot", so.bot, "Who plays: perfect or casual")
      ->check(CLI::IsMember({"perfect", "casual"}));
  sim->add_option("--max-stack", so.maxStack, "End a run once the stack reaches K")
      ->check(CLI::PositiveNumber);
  sim->add_flag("--json", out.simJson, "Print the summary as one line of JSON");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return false;
  }
  if (*sim) {
    out.sim = true;
    so.dataDir = out.session.dataDir;
    return true;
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
