// Lifts the play camera by one block height each time the character lands on a new block, so the
// top of the tower stays at the same place on the screen while the tower grows.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/tween/Tween.h"

namespace game {

class CameraController : public engine::Component {
 public:
  float liftSeconds = 0.3f;  // designer-set: the rise by one block after a landing

  // A lift is under way.
  bool IsLifting() const { return lift_ && lift_->IsActive() && !lift_->IsComplete(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Lift();

  engine::SubscriptionId landSubscription_ = 0;
  engine::TweenPtr lift_;
};

}  // namespace game
