// Scripts for the headless runner: each input runs as a script on a fresh session over the game's
// own data (loaded once). Every line either runs or stops the script with "error: line N: ...".
// Lines that leave the process or touch files (kill, restart-app, screenshot) are skipped: they
// are not parsing, and would end or slow the fuzzer.
#include <iostream>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace {

bool Skipped(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  return command == "kill" || command == "restart-app" || command == "screenshot";
}

const std::shared_ptr<const game::GameData>& GameData() {
  static const std::shared_ptr<const game::GameData> data =
      game::LoadSharedGameData(game::DefaultDataDir());
  return data;
}

}  // namespace

// Loading the data (rendering the songs) takes seconds: done before the first input, so it is
// not counted against that input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GameData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::shared_ptr<const game::GameData>& gameData = GameData();
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string script;
  for (std::string line; std::getline(input, line);) script += Skipped(line) ? "\n" : line + "\n";
  game::SessionOptions options;
  options.seed = 1;
  std::ostringstream out;
  std::ostringstream err;
  game::ScriptRunner runner(std::make_unique<game::GameSession>(options, gameData), out, err);
  std::istringstream lines(script);
  runner.Run(lines);
  return 0;
}
