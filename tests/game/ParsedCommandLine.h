// The command line read as the game reads it, for tests: whether it goes on, the exit status it
// asks for (0 until it asks for one), the options it read, and what it printed (standard error,
// then standard output).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace game {

struct ParsedCommandLine {
  bool ok = false;
  int exitCode = 0;
  CommandLine cmd;
  std::string err;
};

// `args` without the program's name.
inline ParsedCommandLine ParseArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "blockhop");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ParsedCommandLine p;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  p.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.cmd, p.exitCode);
  p.err = ::testing::internal::GetCapturedStderr();
  p.err += ::testing::internal::GetCapturedStdout();
  return p;
}

}  // namespace game
