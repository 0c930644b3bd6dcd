/*
 * Keeps the running score and the best score. AddScore stores the new sum first, then runs the
 * level check, then tells the listeners, and last raises, saves and announces the best score if it
 * was passed. The two events belong to the class, so a listener can attach without having an
 * instance.
 */
#include "core/ScoreManager.h"

#include "core/ValueEvent.h"
#include "engine/Application.h"
#include "engine/SaturatingInt.h"
#include "play/LevelManager.h"

namespace game {
namespace {

ValueEvent g_scoreUpdated(EventWithEmptyHandler);
ValueEvent g_highscoreUpdated(EventWithEmptyHandler);

}  // namespace

engine::Event<int>& ScoreManager::ScoreUpdated() {
  return *g_scoreUpdated;
}
engine::Event<int>& ScoreManager::HighscoreUpdated() {
  return *g_highscoreUpdated;
}

void ScoreManager::Awake() {
  ClaimInstance(this);
}

void ScoreManager::OnDestroy() {
  ReleaseInstance(this);
}

void ScoreManager::Start() {
  Reset();
}

void ScoreManager::Reset() {
  score_ = 0;
  highScore_ = app().saveStore().LoadInt(HIGHSCORE, 0);
  HighscoreUpdated().Raise(highScore_);
}

void ScoreManager::AddScore(int amount) {
  // Held at INT_MAX: a score far up the tower never wraps below the best score.
  score_ = engine::SaturatingAdd(score_, amount);
  if (LevelManager* levels = LevelManager::Instance()) levels->LevelCheck();
  ScoreUpdated().Raise(score_);
  if (score_ > highScore_) UpdateHighScore(score_);
}

void ScoreManager::UpdateHighScore(int newHighScore) {
  // A score equal to the best changes nothing: with a best of 50, 50 is ignored and 51 is saved.
  if (newHighScore <= highScore_) return;
  highScore_ = newHighScore;
  app().saveStore().SaveInt(HIGHSCORE, highScore_);
  HighscoreUpdated().Raise(highScore_);
}

}  // namespace game
