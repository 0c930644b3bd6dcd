// A frame of the sky whose colour follows BGCtr::AirColorChange while it is active.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class ShowSpaceCtr : public engine::Component {
 public:
  void FrameColorChange(engine::Color col);

  // Designer-set.
  engine::Ref<engine::SpriteRenderer> _frameSpr;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::SubscriptionId colorSubscription_ = 0;
};

}  // namespace game
