// Position, rotation and scale of a scene object relative to its parent. Rotation is kept as
// Euler angles in degrees; z is the in-plane rotation that drawing and physics use, x and y are
// carried for effects such as a coin spinning about its up axis (drawn as a horizontal squash).
#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  // World space. Setting a world value solves for the local one under the current parent.
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 e);
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Raised by every change of this transform's local values (not its parents'): lets systems
  // that mirror the transform (physics bodies) notice a direct placement cheaply.
  unsigned ChangeStamp() const { return changeStamp_; }

  // The local position and rotation with the change stamp: a pose moved for a moment (drawing
  // in-between physics poses) and put back with RestoreLocal leaves no trace of the move.
  struct LocalPose {
    Vec3 position;
    Vec3 euler;
    unsigned stamp = 0;
  };
  LocalPose SaveLocalPose() const { return {localPosition_, localEuler_, changeStamp_}; }
  void RestoreLocalPose(const LocalPose& pose);

 private:
  GameObject& owner_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  unsigned changeStamp_ = 0;
};

}  // namespace engine
