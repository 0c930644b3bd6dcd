#include "engine/physics/DrawnPoses.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

DrawnPoses::DrawnPoses(PhysicsWorld& world, float fraction) {
  struct Target {
    Transform* transform;
    Vec3 position;
    Vec3 euler;
  };
  // Every drawn pose is worked out before any transform moves: a body under another body is
  // then placed at its own drawn pose, not at its parent's offset added twice.
  std::vector<Target> targets;
  for (const Ref<Rigidbody2D>& ref : world.bodies_) {
    const Rigidbody2D* body = ref.get();
    if (!body || !body->IsRunning() ||
        body->interpolation() != RigidbodyInterpolation2D::Interpolate)
      continue;
    const Vec2 shift = body->DrawnPositionOffset(fraction);
    const float turn = body->DrawnRotationOffset(fraction);
    if (shift == Vec2{} && turn == 0) continue;
    Transform& t = body->gameObject().transform();
    const Vec3 p = t.position();
    const Vec3 e = t.eulerAngles();
    targets.push_back({&t, {p.x + shift.x, p.y + shift.y, p.z}, {e.x, e.y, e.z + turn}});
  }
  moved_.reserve(targets.size());
  for (const Target& target : targets) {
    moved_.push_back({target.transform, target.transform->SaveLocalPose()});
    target.transform->SetPosition(target.position);
    target.transform->SetEulerAngles(target.euler);
  }
}

DrawnPoses::~DrawnPoses() {
  for (auto it = moved_.rbegin(); it != moved_.rend(); ++it)
    it->transform->RestoreLocalPose(it->saved);
}

}  // namespace engine
