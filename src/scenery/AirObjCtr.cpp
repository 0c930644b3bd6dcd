/*
 * Turns each kind of move into a tween of the flier's local position and hands it to Fly; a single
 * picture needs no preparation in Init.
 */
#include "scenery/AirObjCtr.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void AirObjCtr::Init() {}

void AirObjCtr::MoveX(float x) {
  Fly(engine::Tweens::LocalMoveX(transform(), x, speed));
}

void AirObjCtr::MoveY(float y) {
  Fly(engine::Tweens::LocalMoveY(transform(), y, speed));
}

void AirObjCtr::Move(engine::Vec3 position) {
  Fly(engine::Tweens::LocalMove(transform(), position, speed));
}

}  // namespace game
