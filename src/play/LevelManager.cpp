#include "play/LevelManager.h"

#include <algorithm>
#include <array>

#include "core/ScoreManager.h"
#include "engine/Application.h"

namespace game {
namespace {

struct LevelStep {
  int score;              // entered when the score reaches this while at the level before
  std::vector<int> keys;  // empty: the previous level's keys stay in force
};

const std::array<LevelStep, LevelManager::kTopLevel + 1>& Levels() {
  static const std::array<LevelStep, LevelManager::kTopLevel + 1> kLevels{{
      {0, {0}},
      {50, {0, 1}},
      {100, {1, 2, 3}},
      {150, {1, 3, 4}},
      {200, {0, 3, 4}},
      {250, {}},
  }};
  return kLevels;
}

}  // namespace

void LevelManager::Awake() {
  ClaimInstance(this);
}

void LevelManager::OnDestroy() {
  ReleaseInstance(this);
}

void LevelManager::Start() {
  PatternUpdate();
}

void LevelManager::LevelCheck() {
  ScoreManager* score = ScoreManager::Instance();
  if (!score) return;
  const int before = level_;
  const int next = level_ + 1;
  if (next < static_cast<int>(Levels().size()) && score->Score() >= Levels()[next].score) {
    level_ = next;
  }
  if (level_ != before) PatternUpdate();
}

void LevelManager::SetLevel(int level) {
  level_ = std::clamp(level, 0, kTopLevel);
  // A level without keys of its own plays those of the nearest level below it.
  for (int l = level_; l >= 0; --l) {
    if (!Levels()[l].keys.empty()) {
      pattern = Levels()[l].keys;
      break;
    }
  }
}

void LevelManager::PatternUpdate() {
  const std::vector<int>& keys = Levels()[level_].keys;
  if (!keys.empty()) pattern = keys;
}

int LevelManager::GetPatternkey() {
  if (pattern.empty()) PatternUpdate();
  const int index = app().random().Range(0, static_cast<int>(pattern.size()));
  return pattern[index];
}

}  // namespace game
