// Difficulty levels follow the score one step per check; each level allows its pattern keys.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "SceneFixture.h"
#include "data/DataError.h"

namespace game::testing {
namespace {

// Checks how the score drives the difficulty level and which pattern keys each level hands out,
// then how the level file is loaded. `SetUp` builds a scene and runs one frame, so that the
// managers are ready; the tests then add score, which triggers a level check, or set a level
// directly. `Drawn` collects the keys in play by drawing many times. The loader test writes small
// files and compares the value or the error it gets.
class LevelManagerTest : public SceneFixture {
 protected:
  void SetUp() override {
    Build();
    app().StepFrame();
  }
  LevelManager& levels() { return *LevelManager::Instance(); }
  // Gives the set of keys seen, without their counts. With three equally likely keys, the chance
  // of missing one in 200 draws is about 1 in 10^35, so comparing with an exact set is reliable.
  std::set<int> Drawn(int draws) {
    std::set<int> keys;
    for (int i = 0; i < draws; ++i) keys.insert(levels().GetPatternkey());
    return keys;
  }
};

TEST_F(LevelManagerTest, LevelsRiseWithTheScoreOneStepPerCheck) {
  struct Step {
    int add;
    int level;
    std::set<int> keys;
  };
  // The running scores are 49, 50, 100, 149, 150, 200, 250 and 750: each multiple of 50 brings the
  // next level, 49 and 149 are just short of one, and 750 shows that level 5 is the last.
  const std::vector<Step> steps = {
      {49, 0, {0}},      {1, 1, {0, 1}},     {50, 2, {1, 2, 3}}, {49, 2, {1, 2, 3}},
      {1, 3, {1, 3, 4}}, {50, 4, {0, 3, 4}}, {50, 5, {0, 3, 4}}, {500, 5, {0, 3, 4}},
  };
  for (const Step& s : steps) {
    ScoreManager::Instance()->AddScore(s.add);
    SCOPED_TRACE(ScoreManager::Instance()->Score());
    EXPECT_EQ(levels().level(), s.level);
    EXPECT_EQ(Drawn(200), s.keys);
  }
}

TEST_F(LevelManagerTest, AScoreFarAheadClimbsOnlyOneLevelPerCall) {
  ScoreManager::Instance()->AddScore(100);
  // A score of 100 is enough for level 2, but adding it runs one check and so climbs one level;
  // the explicit `LevelCheck` climbs the other.
  EXPECT_EQ(levels().level(), 1);
  levels().LevelCheck();
  EXPECT_EQ(levels().level(), 2);
}

TEST_F(LevelManagerTest, AJumpToALevelPlaysTheKeysInForceThere) {
  // Out-of-range levels are held at the ends: 9 plays as level 5 and -1 as level 0.
  const std::vector<std::pair<int, std::set<int>>> jumps = {
      {5, {0, 3, 4}}, {2, {1, 2, 3}}, {0, {0}}, {9, {0, 3, 4}}, {-1, {0}}};
  for (const auto& [level, keys] : jumps) {
    levels().SetLevel(level);
    SCOPED_TRACE(level);
    EXPECT_EQ(levels().level(), std::clamp(level, 0, LevelManager::kTopLevel));
    EXPECT_EQ(Drawn(200), keys);
  }
}

TEST_F(LevelManagerTest, KeysAreDrawnUniformly) {
  // Added in two halves, since a single gain of 100 would stop at level 1.
  ScoreManager::Instance()->AddScore(50);
  ScoreManager::Instance()->AddScore(50);  // level 2: keys 1, 2, 3
  std::map<int, int> counts;
  const int draws = 30000;
  for (int i = 0; i < draws; ++i) ++counts[levels().GetPatternkey()];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [key, n] : counts) {
    // Each key is expected about 10000 times, give or take 600. Chance alone gives a deviation of
    // about 0.003, so the 0.02 leaves ample room.
    EXPECT_NEAR(n / double(draws), 1.0 / 3, 0.02) << "key " << key;
  }
}

TEST_F(LevelManagerTest, AContinueKeepsTheLevelAndARestartResetsIt) {
  ScoreManager::Instance()->AddScore(60);
  game().StartGame();
  game().GameOver();
  game().ContinueGame();
  EXPECT_EQ(levels().level(), 1);
  game().RestartGame(0);
  // The restart reloads the scene, and the frames let the new one start before its level is read.
  app().StepFrames(2);
  EXPECT_EQ(levels().level(), 0);
  EXPECT_EQ(levels().pattern, std::vector<int>{0});
}

// The least spacing between blocks is optional (0: none) and never negative; the shipped table
// sets one.
TEST(LevelDataTest, MinArrivalGapIsOptionalAndNotBelowZero) {
  // Five valid rows in each table, so that only the appended field can make a case fail.
  const std::string rows =
      R"("timePatterns": [{"min":1,"max":2},{"min":1,"max":2},{"min":1,"max":2},{"min":1,"max":2},)"
      R"({"min":1,"max":2}], "speedPatterns": [{"min":1,"max":2},{"min":1,"max":2},)"
      R"({"min":1,"max":2},{"min":1,"max":2},{"min":1,"max":2}])";
  struct Case {
    std::string extra;
    float gap;            // expected when loaded
    const char* message;  // expected error, or null
  };
  const std::vector<Case> cases = {
      {"", 0, nullptr},
      {R"(, "minArrivalGap": 0.25)", 0.25f, nullptr},
      {R"(, "minArrivalGap": -0.1)", 0, "top level: field minArrivalGap must not be below zero"},
      {R"(, "minArrivalGap": "soon")", 0, "top level: field minArrivalGap: expected a number"},
      {R"(, "firstInterval": 0)", 0, "top level: field firstInterval must be above zero"},
      {R"(, "firstInterval": "now")", 0, "top level: field firstInterval: expected a number"},
  };
  const std::string path = ::testing::TempDir() + "/level_test.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    std::ofstream(path, std::ios::trunc) << "{" << rows << c.extra << "}";
    try {
      const LevelData data = LoadLevelData(path);
      // Fails when a file loads although an error was expected; the catch block handles the
      // opposite case.
      EXPECT_EQ(c.message, nullptr) << "loaded";
      EXPECT_FLOAT_EQ(data.minArrivalGap, c.gap);
    } catch (const DataError& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(path));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
  }
  const LevelData shipped =
      LoadLevelData(std::string(BLOCKHOP_TEST_DIR) + "/../assets/data/level.json");
  EXPECT_GT(shipped.minArrivalGap, 0);
}

}  // namespace
}  // namespace game::testing
