/*
 * Turns the achievements array into a vector row by row and throws at the first bad row, so a
 * caller gets a complete checked list or none.
 */
#include "data/AchievementData.h"

#include "data/JsonTable.h"

namespace game {

std::vector<ScoreAchievement> LoadAchievementData(const std::string& path) {
  const JsonTable table(path);
  const nlohmann::json& rows = table.Array("achievements");
  if (rows.empty()) table.Fail("achievements", "has no rows");
  std::vector<ScoreAchievement> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are counted from 0, so the first one is reported as "achievements row 0".
    const std::string where = "achievements row " + std::to_string(i);
    ScoreAchievement row{table.String(rows[i], where, "achievementName"),
                         table.Integer(rows[i], where, "scoreToUnlock")};
    if (row.achievementName.empty()) table.Fail(where, "field achievementName is empty");
    if (row.scoreToUnlock < 1) table.Fail(where, "field scoreToUnlock must be 1 or more");
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace game
