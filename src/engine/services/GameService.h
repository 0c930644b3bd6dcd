// The online game service: sign-in, leaderboards and achievements, and the service's own views of
// them. Callbacks and the sign-in event arrive from Services::Update, on the main thread; a null
// callback is allowed wherever the caller does not care about the outcome.
#pragma once

#include <functional>
#include <string>

#include "engine/Event.h"

namespace engine {

class GameService {
 public:
  using ResultCallback = std::function<void(bool success)>;
  // `found` is false when the player has no entry on that leaderboard (or is not signed in).
  using ScoreCallback = std::function<void(bool found, long score)>;

  virtual ~GameService() = default;

  // Starts the sign-in; onSignIn tells how it went.
  virtual void Initialise() = 0;
  // The player is signed in.
  virtual bool IsInitialised() const = 0;

  virtual void ShowLeaderboardUI() = 0;
  virtual void ShowAchievementsUI() = 0;
  // Reports and unlocks fail (callback false) while the player is not signed in.
  virtual void ReportScore(long score, const std::string& leaderboardName,
                           ResultCallback done = {}) = 0;
  virtual void UnlockAchievement(const std::string& id, ResultCallback done = {}) = 0;
  // The signed-in player's best score on the leaderboard.
  virtual void LoadPlayerScore(const std::string& leaderboardName, ScoreCallback done) = 0;

  Event<bool> onSignIn;
};

}  // namespace engine
