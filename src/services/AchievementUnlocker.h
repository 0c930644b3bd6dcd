// Unlocks a score achievement of the game service when the running score lands exactly on a
// value of its table; the first row of equal values wins.
#pragma once

#include <vector>

#include "data/AchievementData.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace game {

class AchievementUnlocker : public engine::Component,
                            public engine::SingleInstance<AchievementUnlocker> {
 public:
  void OnScoreUpdated(int score);

  // Designer-set.
  bool disable = false;
  std::vector<ScoreAchievement> achievements;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::SubscriptionId scoreSubscription_ = 0;
};

}  // namespace game
