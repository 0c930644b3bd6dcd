// The difficulty level of a run and the pattern keys allowed at it. The level rises with the
// score in steps of 50 points, at most one step per check, and never falls during a scene.
#pragma once

#include <vector>

#include "data/LevelData.h"
#include "engine/Component.h"
#include "engine/SingleInstance.h"

namespace game {

class LevelManager : public engine::Component, public engine::SingleInstance<LevelManager> {
 public:
  // Re-evaluates the level from the current score; called after every score increase.
  void LevelCheck();
  // One key drawn uniformly from `pattern`.
  int GetPatternkey();
  // Rebuilds `pattern` for the current level.
  void PatternUpdate();

  int level() const { return level_; }
  // Jumps to `level` (clamped to 0..kTopLevel) and its pattern, so benchmarks can compare frames
  // of different towers at one difficulty.
  void SetLevel(int level);
  static constexpr int kTopLevel = 5;

  const LevelData* levelData = nullptr;  // designer-set
  std::vector<int> pattern;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int level_ = 0;
};

}  // namespace game
