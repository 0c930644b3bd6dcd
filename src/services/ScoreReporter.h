// Posts the score of every finished run to one leaderboard of the game service and, when the
// player signs in, reconciles the stored best score with the player's entry in whichever
// direction is needed.
#pragma once

#include <string>

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace game {

class ScoreReporter : public engine::Component, public engine::SingleInstance<ScoreReporter> {
 public:
  // Reports without waiting for or looking at the outcome.
  void ReportScore(int score, const std::string& ldbName);
  void OnGameStateChanged(GameState newState, GameState oldState);
  void OnUserAuthenticated();
  // `found` is false when the player has no entry on the leaderboard.
  void OnLeaderboardScoreLoaded(const std::string& ldbName, bool found, long score);

  // Designer-set.
  bool disable = false;
  std::string leaderboardName = "Score";

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::SubscriptionId stateSubscription_ = 0;
  engine::SubscriptionId signInSubscription_ = 0;
};

}  // namespace game
