#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  ++changeStamp_;
}

void Transform::SetLocalEulerAngles(Vec3 e) {
  localEuler_ = e;
  ++changeStamp_;
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  ++changeStamp_;
}

void Transform::RestoreLocalPose(const LocalPose& pose) {
  localPosition_ = pose.position;
  localEuler_ = pose.euler;
  changeStamp_ = pose.stamp;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale first, then turn, then move: local (1, 0, 0) with scale 2, a turn of 180 degrees and
  // origin (5, 0, 0) gives (3, 0, 0). InverseTransformPoint undoes these steps in reverse.
  const Vec3 scaled = Scale(local, lossyScale());
  const Vec2 turned = RotateZ(scaled.xy(), eulerAngles().z);
  const Vec3 origin = position();
  return {origin.x + turned.x, origin.y + turned.y, origin.z + scaled.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Vec3 origin = position();
  const Vec2 turned = RotateZ({world.x - origin.x, world.y - origin.y}, -eulerAngles().z);
  const Vec3 s = lossyScale();
  // An axis scaled to 0 has no inverse, so it yields 0 instead of infinity or NaN.
  auto div = [](float v, float by) { return by == 0 ? 0 : v / by; };
  return {div(turned.x, s.x), div(turned.y, s.y), div(world.z - origin.z, s.z)};
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Vec3 Transform::eulerAngles() const {
  const Transform* p = parent();
  return p ? p->eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(Vec3 e) {
  const Transform* p = parent();
  SetLocalEulerAngles(p ? e - p->eulerAngles() : e);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Scale(p->lossyScale(), localScale_) : localScale_;
}

}  // namespace engine
