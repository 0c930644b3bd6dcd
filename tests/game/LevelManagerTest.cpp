// Difficulty levels follow the score one step per check; each level allows its pattern keys.
#include <map>
#include <set>

#include "SceneFixture.h"

namespace game::testing {
namespace {

class LevelManagerTest : public SceneFixture {
 protected:
  void SetUp() override {
    Build();
    app().StepFrame();
  }
  LevelManager& levels() { return *LevelManager::Instance(); }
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
  const std::vector<Step> steps = {
      {49, 0, {0}},         {1, 1, {0, 1}},        {50, 2, {1, 2, 3}}, {49, 2, {1, 2, 3}},
      {1, 3, {1, 3, 4}},    {50, 4, {0, 3, 4}},    {50, 5, {0, 3, 4}}, {500, 5, {0, 3, 4}},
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
  EXPECT_EQ(levels().level(), 1);
  levels().LevelCheck();
  EXPECT_EQ(levels().level(), 2);
}

TEST_F(LevelManagerTest, KeysAreDrawnUniformly) {
  ScoreManager::Instance()->AddScore(50);
  ScoreManager::Instance()->AddScore(50);  // level 2: keys 1, 2, 3
  std::map<int, int> counts;
  const int draws = 30000;
  for (int i = 0; i < draws; ++i) ++counts[levels().GetPatternkey()];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [key, n] : counts) {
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
  app().StepFrames(2);
  EXPECT_EQ(levels().level(), 0);
  EXPECT_EQ(levels().pattern, std::vector<int>{0});
}

}  // namespace
}  // namespace game::testing
