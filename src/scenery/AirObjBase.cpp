/*
 * Ties flight and flier together: completing the tween destroys the object, and destroying the
 * object kills the tween.
 */
#include "scenery/AirObjBase.h"

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace game {

void AirObjBase::OnDestroy() {
  if (_tween) _tween->Kill();
}

void AirObjBase::Fly(engine::TweenPtr tween) {
  _tween = tween->OnComplete([this] { app().Destroy(gameObject()); });
}

}  // namespace game
