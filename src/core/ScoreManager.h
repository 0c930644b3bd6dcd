// The score of the current run and the best score. The best score is raised and saved the moment
// the score passes it, not at the end of the run; every change is announced.
#pragma once

#include "core/SavedKeys.h"
#include "engine/ClassLevel.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace game {

class ScoreManager : public engine::Component, public engine::SingleInstance<ScoreManager> {
 public:
  static constexpr const char* HIGHSCORE = "HIGHSCORE";
  // What this manager saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{HIGHSCORE, SavedType::Int}};

  // Raised after every change of the score by AddScore / after the best score is loaded or raised.
  static engine::Event<int>& ScoreUpdated();
  static engine::Event<int>& HighscoreUpdated();

  int Score() const { return score_; }
  int HighScore() const { return highScore_; }

  // Score 0, best score loaded, HighscoreUpdated raised.
  void Reset();
  void AddScore(int amount);
  // Raises and saves the best score when `newHighScore` is above it.
  void UpdateHighScore(int newHighScore);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int score_ = 0;
  int highScore_ = 0;
};

}  // namespace game
