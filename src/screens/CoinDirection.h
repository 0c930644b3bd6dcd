// The coin reward screen's effects: the gift box's shake sound and the coin bursts. Its object
// carries the gift box's animator, whose clip calls the Anim_ hooks at its key frames. Bursts
// are placed in the screen's own stage (this object's parent), so they show wherever the stage
// stands in the world; each copy removes itself 3 s after it started.
#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Template.h"

namespace game {

class CoinDirection : public engine::Component {
 public:
  static constexpr float kBurstLifetime = 3;
  static constexpr float kBurstInterval = 0.2f;

  // Hooks called by the gift box's clip.
  void Anim_GiftBoxShake();
  // One burst at the first position.
  void Anim_CoinBurst();
  // Starts the triple burst: the three positions, 0.2 s apart.
  void AdsMultiCoinBurst();

  const std::array<engine::Vec3, 3>& FxPositions() const { return _fxPos; }

  // Designer-set: the burst effect; its copies get the stage's layer.
  engine::Template _particle;

 protected:
  void Awake() override;

 private:
  void Burst(const engine::Vec3& position);
  engine::Routine CRCoinBurst();
  void OnClipEvent(const std::string& name);

  std::array<engine::Vec3, 3> _fxPos{};
};

}  // namespace game
