#include "play/CharaCtr.h"

#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tweens.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/BlockProperties.h"
#include "play/PlayerController.h"
#include "scenery/EffectManager.h"
#include "scenery/SoundManager.h"

namespace game {
void CharaCtr::RbSwitch(bool b) {
  engine::Rigidbody2D* rb = _rb.get();
  if (!rb) return;
  rb->SetSimulated(b);
  if (b) {
    rb->SetConstraints(engine::RigidbodyConstraints2D::FreezePositionX |
                       engine::RigidbodyConstraints2D::FreezeRotation);
  } else {
    // Cleared so the body does not resume an old fall or flight when it is switched on again.
    rb->SetVelocity({0, 0});
  }
}

void CharaCtr::StartShake() {
  fallen_ = false;
  if (engine::Animator* animator = _animator.get()) animator->SetTrigger("Start");
  engine::Tweens::DelayedCall(gameObject(), dropDelay, [this] {
    RbSwitch(true);
    transform().SetEulerAngles({0, 0, 0});
  });
}

void CharaCtr::JumpStart() {
  // Cleared at the tap, not in the physics step, so a second tap before that step finds no ground
  // and is refused.
  isGround_ = false;
  _jumpAllow = true;
  SetJumpAnimation(true);
}

void CharaCtr::SetJumpAnimation(bool jumping) {
  if (engine::Animator* animator = _animator.get()) animator->SetBool("Jump", jumping);
}

void CharaCtr::FixedUpdate() {
  if (_jumpAllow) {
    PlayEffect(&SoundManager::charaJump);
    if (engine::Rigidbody2D* rb = _rb.get()) {
      rb->AddForce({0, jumpForce}, engine::ForceMode2D::Impulse);
    }
    _jumpAllow = false;
  }
  if (PlayerController::isPlay() && BelowTheTower()) Fall();
}

bool CharaCtr::BelowTheTower() const {
  const BlockManager* blocks = BlockManager::Instance();
  const BlockProperties* top = blocks ? blocks->oldBlockProperties.get() : nullptr;
  if (!top) return false;
  return transform().position().y <
         top->transform().position().y - fallDepth * blocks->BlockHeight();
}

// Ends the run as a strike does, without the hit: the character goes on falling out of sight
// until its body is switched off.
void CharaCtr::Fall() {
  fallen_ = true;
  PlayerController::CharaDead();
  engine::Tweens::DelayedCall(gameObject(), bodyOffDelay, [this] { RbSwitch(false); });
}

void CharaCtr::OnCollisionEnter2D(const engine::Collision2D& collision) {
  engine::GameObject* other = collision.gameObject;
  // CharaDead clears isPlay, so the blocks a struck body still touches neither count nor kill
  // again.
  if (!PlayerController::isPlay() || !other || !other->CompareTag(BlockProperties::kTag)) return;
  BlockProperties* block = other->GetComponentInParent<BlockProperties>();
  if (!block) return;
  isGround_ = true;
  SetJumpAnimation(false);
  // Every touched block stops, whether it is landed on or strikes.
  if (BlockMovement* mover = block->GetBlockMovement()) mover->SetShouldMove(false);

  const engine::GameObject* foot = _footTf.get();
  const float footY = foot ? foot->transform().position().y : transform().position().y;
  // Takes the block's position as its centre: at y 2 with height 1 the top is 2.5, so feet at 2.5
  // land and feet at 2.4 are struck.
  const float topY = block->transform().position().y + 0.5f * block->getHeight();
  if (footY >= topY) {
    LandOn(*block);
  } else {
    StruckBy(*block);
  }
}

void CharaCtr::LandOn(BlockProperties& block) {
  PlayEffect(&SoundManager::charaOnBlock);
  if (block.CharaOn) return;  // the current top again, after a jump that met no new block
  engine::ObservableInt& stack = PlayerController::PlayerStackProperty();
  // Raised first, so StackShow and the subscribers of the landing event read the new count.
  stack.SetValue(stack.Value() + 1);
  if (BlockManager* blocks = BlockManager::Instance()) blocks->LandBlockCheck(block);
  if (EffectManager* effects = EffectManager::Instance()) effects->StackShow(stack.Value());
  PlayerController::CharaLandBlock();
}

void CharaCtr::StruckBy(BlockProperties& block) {
  PlayEffect(&SoundManager::blockHit);
  engine::Rigidbody2D* rb = _rb.get();
  if (rb) {
    // The frozen x would swallow the sideways impulse, so the constraints go first.
    rb->SetConstraints(engine::RigidbodyConstraints2D::None);
    const BlockMovement* mover = block.GetBlockMovement();
    const float direction = mover && mover->direction < 1 ? -1.0f : 1.0f;
    rb->AddForce({strikeImpulse * direction, 0}, engine::ForceMode2D::Impulse);
  }
  PlayerController::CharaDead();
  engine::Tweens::DelayedCall(gameObject(), bodyOffDelay, [this] { RbSwitch(false); });
}

}  // namespace game
