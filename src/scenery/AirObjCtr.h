// A flier made of one picture (a plane, a balloon, a comet): it flies once to its target and is
// destroyed when it arrives.
#pragma once

#include "scenery/AirObjBase.h"

namespace game {

class AirObjCtr : public AirObjBase {
 public:
  void Init() override;
  void MoveX(float x) override;
  void MoveY(float y) override;
  void Move(engine::Vec3 position) override;
};

}  // namespace game
