// The leaderboard and the score achievements: a report at every game over, the reconciliation of
// the best score at sign-in in both directions, exact-match achievements, the achievement table's
// loader, and the sign-in cases as a player reaches them by script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "SceneFixture.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "data/AchievementData.h"
#include "data/DataError.h"
#include "engine/services/ScriptedServices.h"
#include "engine/ui/Text.h"
#include "screens/UIManager.h"
#include "services/AchievementUnlocker.h"
#include "services/ScoreReporter.h"

namespace game::testing {
namespace {

using nlohmann::json;

// Plays games against scripted online services and checks which scores and achievements are sent
// to them, and how the stored best score is reconciled at sign-in. A test builds the scene with
// `BuildWithBest`, drives it through `SignIn`, `AddScore` and `GameOver`, then reads the services'
// own record as JSON. Separate tests cover the loader of the achievement table, and `LastState`
// repeats the sign-in cases through a script.
class LeaderboardTest : public SceneFixture {
 protected:
  // Builds the scene on a store holding `best` as the best score, and runs its first frame.
  void BuildWithBest(int best) {
    // `Build` comes first because it provides the application whose store is written, and the save
    // comes before the first frame so that the scene starts with this best score.
    Build();
    app().saveStore().SaveInt(ScoreManager::HIGHSCORE, best);
    app().StepFrame();
  }
  engine::ScriptedServices& services() {
    // Casting to a reference throws `std::bad_cast` if the application runs on other services, so
    // a wrong setup fails at once.
    return dynamic_cast<engine::ScriptedServices&>(app().services());
  }
  // A failed ASSERT ends only this helper; the calling test goes on.
  void Command(std::vector<std::string> words) {
    std::string error;
    ASSERT_TRUE(services().Command(words, error)) << error;
  }
  // The sign-in is raised by the next frame, the entry it loads by the one after.
  void SignIn(std::optional<long> entry) {
    if (entry) {
      Command({"signin", std::to_string(*entry)});
    } else {
      // Without a number the player signs in but has no entry on the board, which is not the same
      // as an entry of 0.
      Command({"signin"});
    }
    app().StepFrame();
    app().StepFrame();
  }
  std::vector<long> Reported() {
    std::vector<long> out;
    // Kept in a variable so that the JSON outlives the loop; looping over a part of a temporary
    // could leave the loop with a dead object.
    const auto record = services().ToJson();
    for (const auto& r : record["scoresReported"]) {
      EXPECT_EQ(r["leaderboard"], "Score");
      out.push_back(r["score"].get<long>());
    }
    return out;
  }
  std::string BestText() { return app().FindComponent<UIManager>()->bestScore->text; }
};

TEST_F(LeaderboardTest, EveryRunsScoreIsReportedAtGameOverEvenBelowTheBest) {
  BuildWithBest(50);
  StartPlaying();
  ScoreManager::Instance()->AddScore(7);
  // Scoring alone sends nothing; the 7 goes out only at game over, although the best is 50.
  EXPECT_TRUE(Reported().empty());
  game().GameOver();
  EXPECT_EQ(Reported(), std::vector<long>{7});
}

TEST_F(LeaderboardTest, SignInReconcilesTheBestScoreInWhicheverDirectionIsNeeded) {
  struct Case {
    int localBest;
    std::optional<long> entry;  // none: the player has no entry yet
    std::vector<long> reported;
    int bestAfter;
  };
  // A higher local best is sent (120 against 100), a higher entry raises the local best without a
  // report (80 becomes 100), and equal values cause neither. With no entry, a best of 100 is
  // reported but a best of 0 is not.
  const Case cases[] = {
      {120, 100, {120}, 120},
      {80, 100, {}, 100},
      {100, 100, {}, 100},
      {100, {}, {100}, 100},  // a best made before the first sign-in still reaches the board
      {0, {}, {}, 0},
      {80, 3000000000L, {}, INT_MAX},  // beyond an int: held at its limit, never wrapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "best " << c.localBest << " entry " << c.entry.value_or(-1));
    BuildWithBest(c.localBest);
    SignIn(c.entry);
    EXPECT_EQ(Reported(), c.reported);
    EXPECT_EQ(ScoreManager::Instance()->HighScore(), c.bestAfter);
    // The best must agree in three places: the score manager, the save store and the text on the
    // screen.
    EXPECT_EQ(app().saveStore().LoadInt(ScoreManager::HIGHSCORE, -1), c.bestAfter);
    EXPECT_EQ(BestText(), std::to_string(c.bestAfter));
  }
}

TEST_F(LeaderboardTest, ADisabledReporterNeitherReportsNorReconciles) {
  BuildWithBest(80);
  ScoreReporter::Instance()->disable = true;
  // The entry of 100 would raise the best of 80 if the reporter were active, so an unchanged 80
  // shows that it did nothing.
  SignIn(100);
  EXPECT_EQ(ScoreManager::Instance()->HighScore(), 80);
  StartPlaying();
  game().GameOver();
  EXPECT_TRUE(Reported().empty());
}

TEST_F(LeaderboardTest, AnEntryArrivingAfterAReloadIsIgnoredByTheDeadReporter) {
  BuildWithBest(80);
  Command({"signin", "100"});
  app().StepFrame();  // the sign-in asks for the entry; it arrives in the next frame
  app().LoadSceneNow("Game");
  // Runs past the frame in which the entry arrives. Had the old reporter still acted on it, the
  // store would hold 100.
  app().StepSeconds(0.2);
  EXPECT_EQ(app().saveStore().LoadInt(ScoreManager::HIGHSCORE, -1), 80);
}

TEST_F(LeaderboardTest, AchievementsUnlockOnAnExactScoreAndTheFirstOfEqualThresholds) {
  struct Case {
    std::vector<int> gains;  // added to the score one after another
    std::vector<std::string> unlocked;
  };
  const Case cases[] = {
      {{9, 1, 2}, {"A"}},      // 9, 10, 12
      {{9, 2}, {}},            // 9, 11: jumps over 10
      {{10, 15}, {"A", "B"}},  // 10, 25: B, not its twin C
      {{20, 20}, {}},          // 40: a row without a name unlocks nothing
      {{5, 5, 15}, {"A", "B"}},
  };
  // Set before the scene is built. B and C share the threshold 25 to test the order of equal rows,
  // and the row with the empty name has a threshold that the 20 + 20 case hits exactly.
  data_.achievements = {{"A", 10}, {"B", 25}, {"C", 25}, {"", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.gains));
    BuildWithBest(0);
    StartPlaying();
    for (int gain : c.gains) ScoreManager::Instance()->AddScore(gain);
    // Compares the order of the requests as well as the names; an empty vector becomes an empty
    // JSON array.
    EXPECT_EQ(services().ToJson()["achievementRequests"], json(c.unlocked));
  }
}

TEST_F(LeaderboardTest, EveryRunThroughAThresholdAsksAgainAndADisabledUnlockerNever) {
  data_.achievements = {{"A", 3}};
  BuildWithBest(0);
  StartPlaying();
  ScoreManager::Instance()->AddScore(3);
  game().GameOver();
  // The restart puts the score back to 0, so adding 3 hits the threshold exactly once more.
  game().RestartGame(0);
  StartPlaying();
  ScoreManager::Instance()->AddScore(3);
  // This is an array of two strings; the JSON library makes an object only from a list of pairs.
  EXPECT_EQ(services().ToJson()["achievementRequests"], json({"A", "A"}));

  // The new scene must start with an empty record, or the two earlier requests would still be
  // listed at the end.
  BuildWithBest(0);
  AchievementUnlocker::Instance()->disable = true;
  StartPlaying();
  ScoreManager::Instance()->AddScore(3);
  EXPECT_TRUE(services().ToJson()["achievementRequests"].empty());
}

TEST(AchievementDataTest, BadTablesNameTheFileRowAndField) {
  struct Case {
    const char* content;  // nullptr: no file
    const char* message;
  };
  // Each message is a part of the expected error. Rows count from 0, so the second row is "row 1".
  // The number 2.5 and the text "10" fail differently: one is not whole, the other is not a
  // number.
  const Case cases[] = {
      {nullptr, "file not found"},
      {"{\"achievements\": ", "not valid JSON"},
      {"{}", "achievements: missing"},
      {"{\"achievements\": []}", "achievements: has no rows"},
      {"{\"achievements\": [{\"achievementName\": \"A\", \"scoreToUnlock\": 10}, "
       "{\"scoreToUnlock\": 20}]}",
       "achievements row 1: field achievementName is missing"},
      {"{\"achievements\": [{\"achievementName\": 5, \"scoreToUnlock\": 10}]}",
       "achievements row 0: field achievementName: expected a string"},
      {"{\"achievements\": [{\"achievementName\": \"\", \"scoreToUnlock\": 10}]}",
       "achievements row 0: field achievementName is empty"},
      {"{\"achievements\": [{\"achievementName\": \"A\", \"scoreToUnlock\": 2.5}]}",
       "achievements row 0: field scoreToUnlock: expected a whole number"},
      {"{\"achievements\": [{\"achievementName\": \"A\", \"scoreToUnlock\": \"10\"}]}",
       "achievements row 0: field scoreToUnlock: expected a number"},
      {"{\"achievements\": [{\"achievementName\": \"A\", \"scoreToUnlock\": 0}]}",
       "achievements row 0: field scoreToUnlock must be 1 or more"},
  };
  const std::string path = ::testing::TempDir() + "/achievements_test.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A file left by an earlier run would otherwise be loaded in the case that expects none.
    std::filesystem::remove(path);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the loader opens the file.
    if (c.content) std::ofstream(path) << c.content;
    try {
      LoadAchievementData(path);
      // Reached only when nothing was thrown; without it, a bad table that loads would pass
      // unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(path));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
  }
}

TEST(AchievementDataTest, TheShippedTableKeepsItsRowsInOrder) {
  const auto rows =
      LoadAchievementData(std::string(BLOCKHOP_TEST_DIR) + "/../assets/data/achievements.json");
  // Stops the test here on a short table, because `front` and `back` must not be called on an
  // empty one.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows.front().scoreToUnlock, 10);
  EXPECT_EQ(rows.back().scoreToUnlock, 500);
  // Strictly rising, so no two shipped rows share a threshold.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(rows[i - 1].scoreToUnlock, rows[i].scoreToUnlock);
}

// Runs a script in a fresh session and parses only the last line of its output, so the command
// whose result is wanted must come last and print its JSON on one line.
json LastState(const std::string& script) {
  SessionOptions options;
  options.seed = 5;
  options.language = "en";
  std::istringstream in(script);
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  EXPECT_EQ(runner.Run(in), 0) << err.str();
  std::string line, last;
  std::istringstream lines(out.str());
  while (std::getline(lines, line)) last = line;
  return json::parse(last);
}

TEST(LeaderboardScriptTest, SignInWithALowerEntryReportsTheStoredBest) {
  // The best is saved before `wait 1` lets the game run, and two frames follow the sign-in: one to
  // raise it, one for the entry to arrive.
  const json s = LastState("save HIGHSCORE 120\nwait 1\nsignin 100\nframes 2\nstate\n");
  EXPECT_EQ(s["services"]["scoresReported"],
            json::parse(R"([{"leaderboard":"Score","score":120}])"));
  EXPECT_EQ(s["highScore"], 120);
}

TEST(LeaderboardScriptTest, SignInWithAHigherEntryRaisesTheBestAndItsText) {
  const json s = LastState("save HIGHSCORE 80\nwait 1\nsignin 100\nframes 2\nstate\n");
  EXPECT_TRUE(s["services"]["scoresReported"].empty());
  EXPECT_EQ(s["highScore"], 100);
  EXPECT_EQ(s["texts"]["bestScore"], "100");
  // Needs a second run, because `LastState` returns only the last line and the first run ends with
  // `state`.
  const json stored = LastState("save HIGHSCORE 80\nwait 1\nsignin 100\nframes 2\nstore\n");
  EXPECT_EQ(stored["HIGHSCORE"], 100);
}

}  // namespace
}  // namespace game::testing
