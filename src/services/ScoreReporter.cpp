#include "services/ScoreReporter.h"

#include <algorithm>
#include <climits>

#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/services/GameService.h"
#include "engine/services/Services.h"

namespace game {

void ScoreReporter::Awake() {
  ClaimInstance(this);
}

void ScoreReporter::OnDestroy() {
  ReleaseInstance(this);
}

void ScoreReporter::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
  signInSubscription_ = app().services().gameService().onSignIn.Subscribe([this](bool success) {
    if (success) OnUserAuthenticated();
  });
}

void ScoreReporter::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  app().services().gameService().onSignIn.Unsubscribe(signInSubscription_);
}

void ScoreReporter::ReportScore(int score, const std::string& ldbName) {
  app().services().gameService().ReportScore(static_cast<long>(score), ldbName);
}

void ScoreReporter::OnGameStateChanged(GameState newState, GameState) {
  if (newState != GameState::GameOver || disable) return;
  if (const ScoreManager* scores = ScoreManager::Instance()) {
    ReportScore(scores->Score(), leaderboardName);
  }
}

void ScoreReporter::OnUserAuthenticated() {
  if (disable) return;
  // The entry may arrive after a reload has destroyed this reporter.
  engine::Ref<ScoreReporter> self(this);
  app().services().gameService().LoadPlayerScore(
      leaderboardName, [self, name = leaderboardName](bool found, long score) {
        if (ScoreReporter* reporter = self.get())
          reporter->OnLeaderboardScoreLoaded(name, found, score);
      });
}

// No entry counts as a score of 0, so a best score made before the first sign-in still reaches
// the leaderboard instead of being kept on the device alone.
void ScoreReporter::OnLeaderboardScoreLoaded(const std::string& ldbName, bool found, long score) {
  ScoreManager* scores = ScoreManager::Instance();
  if (!scores) return;
  // A value beyond an int is held at the int's limit rather than wrapped into a wrong score.
  const int entry = found ? static_cast<int>(std::clamp<long>(score, INT_MIN, INT_MAX)) : 0;
  const int best = scores->HighScore();
  if (best > entry) {
    ReportScore(best, ldbName);
  } else if (best < entry) {
    scores->UpdateHighScore(entry);
  }
}

}  // namespace game
