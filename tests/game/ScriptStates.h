// The JSON lines a script prints (`state`, `store`, `audio`), for tests: the script runs headless
// on a fresh session (seed 5, English); a run that fails is a test failure showing its errors.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace game::testing {

// `err`, when given, receives what the run wrote to standard error.
inline std::vector<nlohmann::json> ScriptStates(const std::string& script,
                                                std::string* err = nullptr) {
  SessionOptions options;
  options.seed = 5;
  options.language = "en";
  std::istringstream in(script);
  std::ostringstream out, errors;
  ScriptRunner runner(options, out, errors);
  EXPECT_EQ(runner.Run(in), 0) << errors.str();
  if (err) *err = errors.str();
  std::vector<nlohmann::json> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

}  // namespace game::testing
