// The animation controllers of the scene's animated pieces, as designer data.
#pragma once

#include "engine/anim/AnimatorController.h"

namespace game {

// The character: idle breathing, a stretch while "Jump" is true, a shake on "Start". Animates
// the child "Body".
engine::AnimatorController CharacterAnimations();
// The drop rig: hangs until "drop", then rises out of view.
engine::AnimatorController RigAnimations();

}  // namespace game
