/*
 * Listens to score changes while enabled, looks each new score up in the designer's table and
 * passes the matching achievement name to the game service.
 */
#include "services/AchievementUnlocker.h"

#include <algorithm>

#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/services/GameService.h"
#include "engine/services/Services.h"

namespace game {

void AchievementUnlocker::Awake() {
  ClaimInstance(this);
}

void AchievementUnlocker::OnDestroy() {
  ReleaseInstance(this);
}

void AchievementUnlocker::OnEnable() {
  scoreSubscription_ =
      ScoreManager::ScoreUpdated().Subscribe([this](int score) { OnScoreUpdated(score); });
}

void AchievementUnlocker::OnDisable() {
  ScoreManager::ScoreUpdated().Unsubscribe(scoreSubscription_);
}

// Equal to, not at least: a score that jumps over a threshold does not unlock it.
void AchievementUnlocker::OnScoreUpdated(int score) {
  if (disable) return;
  auto row = std::find_if(achievements.begin(), achievements.end(),
                          [score](const ScoreAchievement& a) { return a.scoreToUnlock == score; });
  // A matching row without a name ends the search too: a later row with the same score is not
  // tried.
  if (row == achievements.end() || row->achievementName.empty()) return;
  app().services().gameService().UnlockAchievement(row->achievementName);
}

}  // namespace game
