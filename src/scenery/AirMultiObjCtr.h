// A flier made of a group (a flock of birds): on Init a random number of the members stay
// behind, at least one flies. The group flies once to its target and is destroyed there.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "scenery/AirObjBase.h"

namespace game {

class AirMultiObjCtr : public AirObjBase {
 public:
  void Init() override;
  void MoveX(float x) override;
  void MoveY(float y) override;
  void Move(engine::Vec3 position) override;

  // Designer-set: the members of the group, in the order they are left out.
  std::vector<engine::Ref<engine::GameObject>> ShowObjs;
};

}  // namespace game
