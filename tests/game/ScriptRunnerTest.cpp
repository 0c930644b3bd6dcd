// Headless scripted runs of the real game: commands, state lines, errors and determinism.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "data/LevelData.h"

namespace game::testing {
namespace {

// What one script run left behind; the tests read it after the runner itself is gone.
struct ScriptRun {
  int status;
  std::string out;
  std::string err;
  // Parses each output line as a JSON document of its own, in order. A line that is not JSON
  // throws and fails the test, so this suits scripts that print only state lines.
  std::vector<nlohmann::json> states() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
};

// Each call builds a fresh runner and thus a fresh game, so runs share nothing but their seed and
// language. The status is returned rather than checked here, because the error tests need failing
// runs along with the output printed before the failure.
ScriptRun RunScript(const std::string& script, std::uint64_t seed = 11) {
  SessionOptions options;
  options.seed = seed;
  options.language = "en";
  std::istringstream in(script);
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  const int status = runner.Run(in);
  return {status, out.str(), err.str()};
}

TEST(ScriptRunnerTest, TheSceneStartsInInitAndIsPreparedHalfASecondAfterItsFirstFrame) {
  // The half second counts from the first frame and lasts 30 frames here, so frame 30 still
  // reports Init and frame 31 is the first to report Prepare.
  const ScriptRun run = RunScript("frames 30\nstate\nframes 1\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto s = run.states();
  // Asserted, since indexing past the end of the vector below would be undefined.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["state"], "Init");
  EXPECT_EQ(s[1]["state"], "Prepare");
  EXPECT_EQ(s[1]["gameCount"], 0);
  EXPECT_EQ(s[1]["level"], 0);
  EXPECT_EQ(s[1]["pattern"], nlohmann::json::array({0}));
}

TEST(ScriptRunnerTest, StartingPlayBringsTheFirstBlockAfterTheFirstInterval) {
  // Read from the game's own level file, so that changing the interval there does not break the
  // test.
  const float first =
      LoadLevelData(std::string(BLOCKHOP_TEST_DIR) + "/../assets/data/level.json").firstInterval;
  // The two waits straddle the interval: with an interval of 2 the states come 1.95 and 2.05
  // seconds after the press. The first wait gets past Init, and the comment and blank line must be
  // skipped without ending the script.
  const ScriptRun run = RunScript(
      "# start, then watch the first block arrive\n"
      "wait 1\n\npress StartGame\nstate\nwait " +
      std::to_string(first - 0.05f) + "\nstate\nwait 0.1\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto s = run.states();
  EXPECT_EQ(s[0]["state"], "Playing");
  EXPECT_EQ(s[1]["blockCreateNum"], 0);
  EXPECT_EQ(s[2]["blockCreateNum"], 1);
  const auto& blocks = s[2]["blocks"];
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]["y"], 0);
  EXPECT_TRUE(blocks[0]["charaOn"]);
  EXPECT_EQ(blocks[1]["moving"], true);
  // The new block travels one step of 0.8 above the one being stood on. It may come from either
  // side, so only its distance from the middle is checked, 0.05 seconds after it was due.
  EXPECT_NEAR(blocks[1]["y"].get<double>(), blocks[0]["y"].get<double>() + 0.8, 1e-4);
  EXPECT_GT(std::fabs(blocks[1]["x"].get<double>()), 4.5);
}

TEST(ScriptRunnerTest, NobodyTappingEndsTheRunWhenTheFirstBlockStrikes) {
  const ScriptRun run = RunScript("wait 1\npress StartGame\nwait 8\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto s = run.states().at(0);
  EXPECT_EQ(s["state"], "GameOver");
  // Still 1 after eight seconds: no further block is created once the run has ended. The stack
  // stays 0 because nothing was landed on.
  EXPECT_EQ(s["blockCreateNum"], 1);
  EXPECT_EQ(s["stack"], 0);
  EXPECT_FALSE(s["isPlay"]);
}

TEST(ScriptRunnerTest, ThePerfectBotReachesTheSecondLevel) {
  const ScriptRun run = RunScript("wait 1\npress StartGame\nbot perfect\nwait 50\nstate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto s = run.states().at(0);
  EXPECT_EQ(s["state"], "Playing");
  EXPECT_GE(s["score"].get<int>(), 50);
  // Levels count from 0, so 1 is the second.
  EXPECT_EQ(s["level"], 1);
  EXPECT_EQ(s["combo"], s["stack"]);  // every landing perfect
}

TEST(ScriptRunnerTest, TheSameScriptAndSeedGiveTheSameOutput) {
  const std::string script = "wait 1\npress StartGame\nwait 12\nstate\ntap\nwait 3\nstate\n";
  const ScriptRun a = RunScript(script, 5);
  const ScriptRun b = RunScript(script, 5);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  // Without a differing seed the equality above would also hold for output that ignores the seed.
  EXPECT_NE(a.out, RunScript(script, 6).out);
}

// The page runs lines one at a time on a game it owns: the same output as a whole script, no
// "line N" in the errors, and nothing that would end the game under its owner.
TEST(ScriptRunnerTest, ARunnerOfABorrowedSessionRunsLinesAsAScriptWould) {
  const std::vector<std::string> lines = {"wait 1",      "# a comment", "",     "press StartGame",
                                          "tap 320 568", "wait 2",      "state"};
  std::string script;
  for (const std::string& line : lines) script += line + "\n";
  const ScriptRun whole = RunScript(script);
  ASSERT_EQ(whole.status, 0) << whole.err;

  // Seed and language must match those of RunScript, or the two outputs could not be compared.
  SessionOptions options;
  options.seed = 11;
  options.language = "en";
  // Declared before the runner that borrows it, so it is destroyed after it.
  GameSession session(options);
  std::ostringstream out, err;
  ScriptRunner runner(session, out, err);
  for (const std::string& line : lines) {
    std::string error;
    EXPECT_TRUE(runner.RunLine(line, error)) << line << ": " << error;
  }
  EXPECT_EQ(out.str(), whole.out);

  struct Refused {
    const char* line;
    const char* reason;
  };
  // The reasons are matched from the first character, which proves that no "error: line N" prefix
  // is added.
  for (const Refused r : {Refused{"restart-app", "restart-app: this runner does not own"},
                          Refused{"kill", "kill: this runner does not own"},
                          Refused{"wiat 1", "unknown command \"wiat\""},
                          Refused{"tap 700 10", "tap position must lie on the 640 x 1136"}}) {
    std::string error;
    EXPECT_FALSE(runner.RunLine(r.line, error));
    EXPECT_THAT(error, ::testing::StartsWith(r.reason));
  }
  // The refused restart must leave the runner on the very same session, hence the comparison of
  // addresses.
  EXPECT_EQ(&runner.session(), &session);
}

// A game on the real clock (the page's own loop) cannot be stepped by a line; the rest works.
TEST(ScriptRunnerTest, AGameOnTheRealClockRefusesSteps) {
  SessionOptions options;
  options.seed = 11;
  options.virtualClock = false;
  GameSession session(options);
  std::ostringstream out, err;
  ScriptRunner runner(session, out, err);
  EXPECT_FALSE(runner.CanStep());
  // All three need game time to pass; a drag does so through its duration.
  for (const char* line : {"frames 1", "wait 0.5", "drag 10 10 20 20 0.1"}) {
    std::string error;
    EXPECT_FALSE(runner.RunLine(line, error)) << line;
    EXPECT_THAT(error, ::testing::HasSubstr("real clock")) << line;
  }
  std::string error;
  EXPECT_TRUE(runner.RunLine("state", error)) << error;
  // Time still at 0 shows that the refused lines did not advance the game before failing.
  EXPECT_EQ(nlohmann::json::parse(out.str())["time"], 0);
}

TEST(ScriptRunnerTest, PressingAButtonThatIsNotShownIsAnError) {
  const ScriptRun run = RunScript("wait 1\npress StartGame\nwait 1\npress RestartGame\n");
  EXPECT_NE(run.status, 0);  // the restart button belongs to the game-over screen
  EXPECT_THAT(run.err, ::testing::HasSubstr("error: line 4: cannot press RestartGame: not active"));
}

TEST(ScriptRunnerTest, AFailedPressListsTheOperationsPressableNowSorted) {
  struct Case {
    const char* script;
    const char* pressed;
    const char* listed;  // one of the pressable operations then
    const char* absent;  // one that is not
  };
  // The last case waits 12 seconds without a tap, so the run is over and the restart button has
  // taken the start button's place.
  const Case cases[] = {
      {"wait 1\npress Foo\n", "cannot press Foo: not found", "StartGame", "RestartGame"},
      {"wait 1\npress ShowSettingsUI\nwait 1\npress RestartGame\n",
       "cannot press RestartGame: not active", "HideSettingsUI", "RestartGame"},
      {"wait 1\npress StartGame\nwait 12\npress StartGame\n", "cannot press StartGame",
       "RestartGame", "StartGame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptRun run = RunScript(c.script);
    EXPECT_NE(run.status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m, std::regex("\\(pressable now: ([^)]*)\\)")))
        << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.pressed));
    std::vector<std::string> listed;
    std::istringstream names(m[1].str());
    for (std::string name; std::getline(names, name, ',');) {
      // Splitting at commas leaves the space that follows each one, so it is cut off here. An
      // empty list yields no names and fails the Contains check below.
      listed.push_back(name.substr(name.find_first_not_of(' ')));
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    // Comparing neighbours is enough to find duplicates, since a sorted list puts equal names side
    // by side.
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "each once";
    EXPECT_THAT(listed, ::testing::Contains(c.listed));
    EXPECT_THAT(listed, ::testing::Not(::testing::Contains(c.absent)));
  }
}

TEST(ScriptRunnerTest, BadLinesStopTheRunWithTheirLineNumberAfterEarlierOutput) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"jump", "unknown command \"jump\""},
      {"frames x", "N must be a number"},
      {"frames 1.5", "whole number"},
      {"wait", "usage: wait SECONDS"},
      {"tap 700 10", "640 x 1136"},
      {"key tab", "unknown key"},
      {"press NoSuchButton", "not found"},
      {"drag 10 10 20 20", "usage: drag X1 Y1 X2 Y2 SECONDS"},
      {"drag 10 10 20 2000 0.5", "drag position must lie on the 640 x 1136 screen"},
      {"drag 10 10 20 20 -1", "SECONDS must not be negative"},
      {"clock 60", "needs a sign"},
      {"clock set tomorrow", "YYYY-MM-DDTHH:MM:SS"},
      {"screen 1080", "expected WxH in pixels"},
      {"screen 5000x2340", "each side must be 64 to 4096 pixels"},
      {"screen 1080x2340 0,80,1080,2300", "safe area expected X,Y,W,H inside the 1080x2340"},
      {"screen 1080x2340 0,80", "safe area expected X,Y,W,H"},
      {"screen 1080x2340 0,0,1080,2340 more", "usage: screen [WxH [X,Y,W,H]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScriptRun run = RunScript(std::string("state\n# comment\n") + c.line + "\nstate\n");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.states().size(), 1u);
    EXPECT_THAT(run.err, ::testing::StartsWith("error: line 3: "));
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.message));
  }
}

TEST(ScriptRunnerTest, SpaceOrEnterPressesStartAndRetry) {
  // Fifteen seconds without a tap end the run, so the second key acts on the game-over screen.
  const ScriptRun run = RunScript(
      "wait 1\nkey space\nwait 1\nstate\nwait 15\nstate\n"
      "key enter\nwait 0.5\nstate\n");  // after the curtain's fade, before the title
  ASSERT_EQ(run.status, 0) << run.err;
  const auto states = run.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["state"], "Playing");
  EXPECT_EQ(states[1]["state"], "GameOver");
  EXPECT_EQ(states[2]["state"], "Init");  // the retry reloaded the scene
}

TEST(ScriptRunnerTest, ScreenshotWritesAPicture) {
  const auto path = std::filesystem::temp_directory_path() / "blockhop-script-shot.png";
  // A picture left by an earlier run would satisfy the checks below; removing a missing file is no
  // error.
  std::filesystem::remove(path);
  const ScriptRun run = RunScript("wait 2\nscreenshot " + path.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(std::filesystem::exists(path));
  // Only a lower bound that rules out an empty or cut-off file; the picture's content is not
  // compared.
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace game::testing
