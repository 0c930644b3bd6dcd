// Shows every interpolated body (Rigidbody2D::interpolation) where it is at the frame's moment,
// between its last two physics steps, for as long as it lives; then puts every transform back
// exactly as it was, change stamps included. Drawing sees the in-between poses (and so do the
// objects riding on those bodies); the simulation and game code never do.
#pragma once

#include <vector>

#include "engine/Transform.h"

namespace engine {

class PhysicsWorld;

class DrawnPoses {
 public:
  // `fraction`: how far the frame is past the last step, as a share of a step (0 to 1).
  DrawnPoses(PhysicsWorld& world, float fraction);
  ~DrawnPoses();
  DrawnPoses(const DrawnPoses&) = delete;
  DrawnPoses& operator=(const DrawnPoses&) = delete;

 private:
  struct Moved {
    Transform* transform = nullptr;
    Transform::LocalPose saved;
  };
  std::vector<Moved> moved_;
};

}  // namespace engine
