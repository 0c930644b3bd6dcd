// Slides one block horizontally towards the centre line x = 0 in every physics step and stops it
// there. A stopped block's mover is disabled, so it receives no more physics steps.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Rigidbody2D;
}

namespace game {

class BlockMovement : public engine::Component {
 public:
  bool ShouldMove() const { return shouldMove; }
  // Also enables or disables the component.
  void SetShouldMove(bool move);

  float speed = 2;                       // world units per second; replaced at every spawn
  float maxMovementLeft = -5;            // start x of a block moving right
  float maxMovementRight = 5;            // start x of a block moving left
  engine::Ref<engine::Rigidbody2D> _rb;  // designer-set
  int direction = 1;                     // +1 towards +x, -1 towards -x

 protected:
  void FixedUpdate() override;

 private:
  bool shouldMove = false;
  float _thresholdBlock = 0.04f;  // a block this close to x = 0 snaps to it
};

}  // namespace game
