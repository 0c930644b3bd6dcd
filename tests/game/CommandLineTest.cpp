// The command line's own output: --version, and --help whose shown defaults are the real ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace game {
namespace {

// Calls ParseCommandLine inside the test process and checks the text and exit code that --version
// and --help give. RunCommandLine captures the output, and HelpLine cuts out a single option's
// line, so a default is checked where it is printed and not somewhere else in the help.
struct Printed {
  bool ok;
  int exitCode;
  std::string out;
};

Printed RunCommandLine(std::vector<std::string> args) {
  args.insert(args.begin(), "blockhop");
  // The pointers lead into the strings of args, so args must not change or go away before the
  // parser returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CommandLine cmd;
  // Starting at -1 makes a parser that never sets the exit code fail the checks for 0.
  Printed p{false, -1, {}};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cmd, p.exitCode);
  p.out = testing::internal::GetCapturedStdout();
  // The text is dropped, but the capture has to be ended: GoogleTest allows one at a time for a
  // stream.
  testing::internal::GetCapturedStderr();
  return p;
}

// The help line of `option` ("--seed"), or "" when there is none.
std::string HelpLine(const std::string& help, const std::string& option) {
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    // The anchor skips mentions of the option inside another line's description, and \b keeps
    // "--seed" from matching a longer word such as "--seeds".
    if (std::regex_search(line, std::regex("^\\s*" + option + "\\b"))) return line;
  }
  return "";
}

TEST(CommandLineTest, VersionPrintsTheBuildsVersionAndStopsWithSuccess) {
  EXPECT_TRUE(std::regex_match(GameVersion(), std::regex("\\d+\\.\\d+\\.\\d+"))) << GameVersion();
  const Printed p = RunCommandLine({"--version"});
  EXPECT_FALSE(p.ok) << "nothing runs after the version";
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.out, std::string("blockhop ") + GameVersion() + "\n");
}

TEST(CommandLineTest, HelpShowsOnlyDefaultsTheOptionsReallyHave) {
  const Printed main = RunCommandLine({"--help"});
  EXPECT_FALSE(main.ok);
  EXPECT_EQ(main.exitCode, 0);
  const Printed sim = RunCommandLine({"sim", "--help"});
  EXPECT_EQ(sim.exitCode, 0);
  struct Case {
    const Printed* help;
    const char* option;
    const char* shows;  // what the line must say
    const char* never;  // a default it must not claim
  };
  // The same option can differ between the two helps: --seed shows the clock in the main one and 1
  // under sim.
  const Case cases[] = {
      {&main, "--seed", "default: clock", "=0"},
      {&main, "--save", "default: user data folder", "=\""},
      {&main, "--data", "default: installed assets", "=\""},
      {&main, "--language", "default: the system's", "=\""},
      {&main, "--screen", "default 640x1136", "=\""},
      {&main, "--platform", "=other", "default:"},
      {&main, "--version", "version", "="},
      {&sim, "--runs", "=100", "default:"},
      {&sim, "--seed", "=1", "default:"},
      {&sim, "--bot", "=perfect", "default:"},
      {&sim, "--max-stack", "default: no end", "="},
      {&sim, "--jobs", "default: the number of cores", "="},
  };
  for (const Case& c : cases) {
    const std::string line = HelpLine(c.help->out, c.option);
    SCOPED_TRACE(std::string(c.option) + " in:\n" + c.help->out);
    // An empty line would pass the check for the forbidden text, so a missing option has to stop
    // the test here.
    ASSERT_FALSE(line.empty());
    EXPECT_THAT(line, ::testing::HasSubstr(c.shows));
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr(c.never)));
  }
}

}  // namespace
}  // namespace game
