// Lets an animation on a flier's picture end the flier: Anim_Destroy removes the object above
// the one that carries this component.
#pragma once

#include "engine/Component.h"

namespace game {

class AnimComp : public engine::Component {
 public:
  void Anim_Destroy();
};

}  // namespace game
