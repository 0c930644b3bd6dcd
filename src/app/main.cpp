// blockhop: the game in a window, headless from a script, or the simulator.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/CommandLine.h"
#include "app/ScriptRunner.h"
#include "app/Simulator.h"
#include "app/WindowRunner.h"
#include "data/DataError.h"

// Parses the command line, then hands over to one of three runs: the simulator, the window, or a
// script played headless. The simulator is tested first, so it wins when several are asked for.
// The chosen run's result is the exit status; a DataError from whichever run ends here as status
// 3.
int main(int argc, char** argv) {
  game::CommandLine cmd;
  int exitCode = 0;
  if (!game::ParseCommandLine(argc, argv, cmd, exitCode)) return exitCode;
  try {
    if (cmd.sim) {
      return game::RunSimulator(cmd.simOptions, cmd.simJson, std::cout, std::cerr,
                                isatty(STDERR_FILENO) != 0);
    }
    if (!cmd.headless) {
      const game::QuitAt quitAt = cmd.quitAfterFirstFrame ? game::QuitAt::FirstFrame
                                  : cmd.quitAtStartScreen ? game::QuitAt::StartScreen
                                                          : game::QuitAt::Never;
      return game::RunWindow(cmd.session, cmd.screenGiven, cmd.windowBot, quitAt);
    }

    std::ifstream file;
    // The file stream is declared outside the if, as the runner reads through this pointer after
    // that block has ended.
    std::istream* script = &std::cin;
    if (cmd.script != "-") {
      file.open(cmd.script);
      if (!file) {
        std::fprintf(stderr, "error: cannot read script %s\n", cmd.script.c_str());
        return 2;
      }
      script = &file;
    }
    game::ScriptRunner runner(cmd.session, std::cout, std::cerr);
    return runner.Run(*script);
  } catch (const game::DataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}
