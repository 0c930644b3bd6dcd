// The short visual rewards of the stacking play: the bonus pop-up, the perfect and coin bursts
// and the stack-count board every 50 blocks. It owns no game state; the landing judgement and
// the character's contact handling call it with what to show.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SingleInstance.h"

namespace engine {
class Transform;
}

namespace game {

class EffectManager : public engine::Component, public engine::SingleInstance<EffectManager> {
 public:
  static constexpr int kStackBoardEvery = 50;

  void JustEffectScore(int amount);
  void CoinGetEffect(engine::Vec3 pos);
  void BlockJustFx(engine::Transform& tf, float fixY, int justCount);
  void StackShow(int stackNum);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
