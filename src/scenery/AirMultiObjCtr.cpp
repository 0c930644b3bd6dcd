/*
 * Hides a random number of members from the front of the group, then moves the object that carries
 * it with a single tween handed to Fly.
 */
#include "scenery/AirMultiObjCtr.h"

#include "engine/Application.h"
#include "engine/tween/Tweens.h"
#include "scenery/BGCtr.h"

namespace game {

void AirMultiObjCtr::Init() {
  if (ShowObjs.empty()) return;
  // The upper bound is exclusive, so the last member always flies.
  const int hidden = BGCtr::SceneryRandom().Range(0, static_cast<int>(ShowObjs.size()));
  // With 5 members `hidden` is 0 to 4, so index 4 is never reached.
  for (int i = 0; i < hidden; ++i) {
    if (engine::GameObject* member = ShowObjs[i].get()) member->SetActive(false);
  }
}

void AirMultiObjCtr::MoveX(float x) {
  Fly(engine::Tweens::LocalMoveX(transform(), x, speed));
}

void AirMultiObjCtr::MoveY(float y) {
  Fly(engine::Tweens::LocalMoveY(transform(), y, speed));
}

void AirMultiObjCtr::Move(engine::Vec3 position) {
  Fly(engine::Tweens::LocalMove(transform(), position, speed));
}

}  // namespace game
