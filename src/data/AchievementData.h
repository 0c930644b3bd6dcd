// The score achievements as designer data (assets/data/achievements.json): each row names an
// achievement as the game service knows it and the exact running score that unlocks it.
#pragma once

#include <string>
#include <vector>

namespace game {

struct ScoreAchievement {
  std::string achievementName;  // the id in the game service's configuration
  int scoreToUnlock = 0;
};

// Loads and checks the table: at least one row; every row a non-empty achievementName and a
// whole scoreToUnlock of 1 or more. Rows keep their order (the first of equal thresholds wins).
// Throws DataError naming the file, row and field.
std::vector<ScoreAchievement> LoadAchievementData(const std::string& path);

}  // namespace game
