// The character body: switches the character's rigid body on and off, applies the jump impulse
// in the physics step after a tap, and decides on contact with a block whether the character
// landed on top of it or was struck from the side, or whether it has fallen past the tower. The
// only place where the game decides between success and death.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace game {

class CharaCtr : public engine::Component {
 public:
  static constexpr const char* kTag = "Player";

  // On: simulated, x and rotation frozen. Off: out of the simulation, velocity zero.
  void RbSwitch(bool b);
  // The shake before the drop; the body is switched on `dropDelay` later.
  void StartShake();
  // Requests a jump, applied in the next physics step.
  void JumpStart();
  bool isGround() const { return isGround_; }
  // The run ended because the character fell past the tower; cleared by the next drop.
  bool HasFallen() const { return fallen_; }

  // Designer-set.
  engine::Ref<engine::Rigidbody2D> _rb;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::GameObject> _footTf;  // a point at the feet
  float jumpForce = 12;
  float dropDelay = 0.6f;     // seconds; the player controller's taps go live with the drop
  float bodyOffDelay = 2.0f;  // seconds from a strike until the body is switched off
  float strikeImpulse = 12;   // sideways, in the striking block's direction of travel
  // Block heights below the top block at which the character has fallen past the tower: the
  // blocks below it have left the simulation, so nothing else would stop it or end the run.
  float fallDepth = 2;

 protected:
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  void LandOn(class BlockProperties& block);
  void StruckBy(BlockProperties& block);
  void SetJumpAnimation(bool jumping);
  bool BelowTheTower() const;
  void Fall();

  bool isGround_ = true;
  bool _jumpAllow = false;
  bool fallen_ = false;
};

}  // namespace game
