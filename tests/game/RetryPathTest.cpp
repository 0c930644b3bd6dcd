// The way back into a run on the game clock: from a death to the next decision along the
// player's fastest path, part by part, against the targets; and the path replays as a script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/RetryPath.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

struct PathCase {
  const char* name;
  std::uint64_t seed;
  StartTap tap;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

RetryPathOptions PathOptions(std::uint64_t seed, StartTap tap) {
  RetryPathOptions options;
  options.seed = seed;
  options.startTap = tap;
  return options;
}

class RetryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RetryPathTest, DeathToTheNextDecisionKeepsWithinItsTargets) {
  const RetryPath path = MeasureRetryPath(PathOptions(GetParam().seed, GetParam().tap));
  const RetryTargets& t = kRetryTargets;
  // The game-over screen keeps its moment after the strike; the rest is the way back.
  EXPECT_GE(path.deathToGameOver, 1.2 - 1e-6);
  EXPECT_LE(path.deathToGameOver, t.deathToGameOver);
  EXPECT_LE(path.retryToStart, t.retryToStart);
  EXPECT_LE(path.startToDecision, t.startToDecision);
  EXPECT_LE(path.Total(), t.total);
}

INSTANTIATE_TEST_SUITE_P(Paths, RetryPathTest,
                         ::testing::Values(PathCase{"Seed1Start", 1, StartTap::StartButton},
                                           PathCase{"Seed2Start", 2, StartTap::StartButton},
                                           PathCase{"Seed3Start", 3, StartTap::StartButton},
                                           PathCase{"Seed1Anywhere", 1, StartTap::Anywhere},
                                           PathCase{"Seed4Anywhere", 4, StartTap::Anywhere}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RetryPathScriptTest, ThePathReplaysToALiveRunWithItsFirstBlockComing) {
  const RetryPath path = MeasureRetryPath(PathOptions(7, StartTap::StartButton));
  std::string script;
  for (const std::string& line : path.script) script += line + "\n";
  script += "state\n";
  SessionOptions options;
  options.seed = 7;
  options.language = "en";
  std::istringstream in(script);
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  ASSERT_EQ(runner.Run(in), 0) << err.str();
  const nlohmann::json state = nlohmann::json::parse(out.str());
  EXPECT_EQ(state["state"], "Playing");
  EXPECT_EQ(state["isPlay"], true);
  EXPECT_EQ(state["blockCreateNum"], 1);
  EXPECT_EQ(state["stack"], 0);
  EXPECT_EQ(state["gameCount"], 0);
}

}  // namespace
}  // namespace game::testing
