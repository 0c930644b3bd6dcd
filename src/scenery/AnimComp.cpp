/*
 * Destroys the parent of the object it sits on, or nothing without one.
 */
#include "scenery/AnimComp.h"

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace game {

void AnimComp::Anim_Destroy() {
  if (engine::GameObject* parent = gameObject().parent()) app().Destroy(*parent);
}

}  // namespace game
