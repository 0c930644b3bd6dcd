/*
 * Turns the landing event into a relative, eased tween of the camera's own height, listening only
 * between OnEnable and OnDisable.
 */
#include "play/CameraController.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "play/BlockManager.h"
#include "play/PlayerController.h"

namespace game {

void CameraController::OnEnable() {
  landSubscription_ = PlayerController::PlayerLandBlockCall().Subscribe([this] { Lift(); });
}

void CameraController::OnDisable() {
  PlayerController::PlayerLandBlockCall().Unsubscribe(landSubscription_);
}

void CameraController::Lift() {
  const BlockManager* blocks = BlockManager::Instance();
  if (!blocks) return;
  lift_ = engine::Tweens::LocalMoveY(transform(), blocks->BlockHeight(), liftSeconds);
  // Relative, because BlockHeight is a distance to add to the current height, not a height to
  // reach.
  lift_->SetRelative(true)->SetEase(engine::Ease::OutExpo);
}

}  // namespace game
