#include "scenery/EffectManager.h"

namespace game {

void EffectManager::Awake() { ClaimInstance(this); }

void EffectManager::OnDestroy() { ReleaseInstance(this); }

// The particle effects, labels and board are scene objects that arrive with the effects; until
// then each request shows nothing, as an unassigned effect would.
void EffectManager::JustEffectScore(int) {}

void EffectManager::CoinGetEffect(engine::Vec3) {}

void EffectManager::BlockJustFx(engine::Transform&, float, int) {}

void EffectManager::StackShow(int stackNum) {
  if (stackNum % kStackBoardEvery != 0) return;
}

}  // namespace game
