// The drop rig's rope: a strand stretched every frame from where it is tied on the rig up to the
// rig's top anchor, so it always ends at the anchor, however far the rig hangs below it, and is
// reeled in as the rig rises for the drop.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace game {

class RigRope final : public engine::Component {
 public:
  // Designer-set: the anchor the rope runs up to, where it is tied (local y on the rope's
  // parent), and the strand's picture height in world units at scale 1.
  engine::Ref<engine::GameObject> _anchor;
  float tieY = 0;
  float strandHeight = 1;

 protected:
  void Start() override { Stretch(); }
  void Update() override { Stretch(); }

 private:
  void Stretch();
};

}  // namespace game
