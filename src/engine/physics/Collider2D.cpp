// Attaching a collider's fixture to the right body, and keeping it placed as objects move,
// reparent and rescale.
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

// A collider lives as one fixture, either on the nearest usable Rigidbody2D at or above its object
// or, without one, on a static body of its own. Attach and Detach make and remove that link as the
// collider is enabled and disabled. Refresh compares the present hierarchy and pose with attached_
// and builtPose_, then attaches anew, reshapes in place or does nothing. Setters store their value
// first, so it also reaches a fixture built later.
constexpr float kRadToDeg = 1.0f / kDegToRad;
// Pose differences below these are float noise from the transform round trip, not moves.
constexpr float kPositionTolerance = 1e-4f;
// In degrees, as ShapePose keeps its angle.
constexpr float kAngleTolerance = 1e-3f;
constexpr float kScaleTolerance = 1e-5f;

bool Near(float a, float b, float tolerance) {
  return std::fabs(a - b) <= tolerance;
}

// Box2D found every fixture's bounds again after an in-place shape change.
void Resynchronize(b2Body& body) {
  // Setting the body to the pose it already has looks idle, but it makes Box2D recompute the
  // bounds of its fixtures. Waking it lets a resting body react to the new shape.
  body.SetTransform(body.GetPosition(), body.GetAngle());
  body.SetAwake(true);
}

}  // namespace

Collider2D::Collider2D(Vec2 offset, bool isTrigger, float friction, float bounciness)
    : offset_(offset), isTrigger_(isTrigger), friction_(friction), bounciness_(bounciness) {}

PhysicsWorld& Collider2D::physics() const {
  return app().physics();
}

void Collider2D::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  if (!fixture_) return;
  fixture_->SetSensor(trigger);
  if (attached_) attached_->UpdateMass();
}

void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  // Box2D mixes friction when a contact is created, so contacts already touching keep their old
  // value.
  if (fixture_) fixture_->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  if (fixture_) fixture_->SetRestitution(bounciness);
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  if (!fixture_) return;
  // Uses the body the fixture is really on, not a new search. Storing the pose keeps the next
  // Refresh from reshaping again.
  builtPose_ = ComputePose(attached_);
  Reshape(*fixture_, builtPose_);
  Resynchronize(*fixture_->GetBody());
  if (attached_) attached_->UpdateMass();
}

void Collider2D::Awake() {
  physics().Track(*this);
}

void Collider2D::OnEnable() {
  Attach();
}

void Collider2D::OnDisable() {
  Detach(true);
}

void Collider2D::OnDestroy() {
  Detach(true);
}

Rigidbody2D* Collider2D::FindRigidbody() const {
  // The answer changes only with the hierarchy: objects made, moved, born or destroyed, or a
  // component added. Asked at every physics step, it is kept until then.
  const std::uint64_t version = app().HierarchyVersion();
  // A null answer is kept as well, so colliders without a rigidbody do not climb the hierarchy
  // each time.
  if (foundVersion_ == version) return found_;
  found_ = nullptr;
  for (const GameObject* o = &gameObject(); o && !found_; o = o->parent()) {
    Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
    // A rigidbody that is torn down or not yet born is passed over, and the search goes on to the
    // parents.
    if (rb && !rb->tornDown_ && o->IsBorn()) found_ = rb;
  }
  foundVersion_ = version;
  return found_;
}

Collider2D::ShapePose Collider2D::ComputePose(Rigidbody2D* rb) const {
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  const float angle = t.eulerAngles().z;
  const Vec2 local{offset_.x * s.x, offset_.y * s.y};
  ShapePose pose;
  // Absolute, because extents cannot be negative; a mirroring scale shows only in the signed
  // offset above.
  pose.scale = {std::fabs(s.x), std::fabs(s.y)};
  if (!rb || !rb->body_) {
    // The implicit body sits at this object's own pose.
    pose.center = local;
    return pose;
  }
  const b2Body& body = *rb->body_;
  const Vec2 world = t.position().xy() + RotateZ(local, angle);
  const Vec2 bodyPosition{body.GetPosition().x, body.GetPosition().y};
  const float bodyAngle = body.GetAngle() * kRadToDeg;
  // Brings the world centre into the body's frame. For a body at (10, 0) turned 90 degrees, a
  // centre at (10, 2) differs by (0, 2), which turned back by 90 becomes (2, 0).
  pose.center = RotateZ(world - bodyPosition, -bodyAngle);
  pose.angle = angle - bodyAngle;
  return pose;
}

void Collider2D::Attach() {
  if (fixture_) return;
  Rigidbody2D* rb = FindRigidbody();
  if (rb) rb->EnsureBody();
  // When EnsureBody leaves no body, the collider falls back to a static one of its own.
  if (rb && !rb->body_) rb = nullptr;
  b2Body* body = rb ? rb->body_ : nullptr;
  if (!body) {
    const Transform& t = transform();
    ownBodyPosition_ = t.position().xy();
    ownBodyAngle_ = t.eulerAngles().z;
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position.Set(ownBodyPosition_.x, ownBodyPosition_.y);
    bd.angle = ownBodyAngle_ * kDegToRad;
    ownBody_ = physics().world().CreateBody(&bd);
    body = ownBody_;
  }
  b2FixtureDef fd;
  fd.friction = friction_;
  fd.restitution = bounciness_;
  fd.isSensor = isTrigger_;
  fd.density = 0;  // set by the body so that its mass comes out right
  // Leads from a Box2D fixture back to its collider, so the fixture must not outlive this object;
  // OnDestroy detaches for that reason.
  fd.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  builtPose_ = ComputePose(rb);
  fixture_ = CreateFixture(*body, fd, builtPose_);
  if (rb) {
    attached_ = rb;
    // Listed before UpdateMass so that the new fixture is already among the body's colliders.
    rb->colliders_.push_back(this);
    rb->UpdateMass();
  }
}

void Collider2D::Detach(bool forgetOverlaps) {
  // The fixture goes before ownBody_, since destroying a body frees its fixtures and would leave
  // fixture_ dangling.
  if (fixture_) {
    fixture_->GetBody()->DestroyFixture(fixture_);
    fixture_ = nullptr;
  }
  if (Rigidbody2D* rb = attached_) {
    attached_ = nullptr;
    std::erase(rb->colliders_, this);
    rb->UpdateMass();
  }
  if (ownBody_) {
    physics().world().DestroyBody(ownBody_);
    ownBody_ = nullptr;
  }
  // Refresh passes false because it attaches again at once, and overlaps should survive the change
  // of body.
  if (forgetOverlaps) physics().ForgetOverlaps(*this);
}

// Forgets the fixture without destroying it, for a body whose destruction frees its fixtures
// itself. The rigidbody's colliders_ list is left to the caller.
void Collider2D::DropFixture() {
  fixture_ = nullptr;
  attached_ = nullptr;
  physics().ForgetOverlaps(*this);
}

void Collider2D::Refresh() {
  if (!IsRunning()) return;
  Rigidbody2D* rb = FindRigidbody();
  // Covers a fixture that was dropped as well as a rigidbody that appeared, vanished or changed
  // through reparenting.
  if (!fixture_ || rb != attached_) {
    Detach(false);
    Attach();
    return;
  }
  const ShapePose pose = ComputePose(rb);
  const bool same = Near(pose.center.x, builtPose_.center.x, kPositionTolerance) &&
                    Near(pose.center.y, builtPose_.center.y, kPositionTolerance) &&
                    Near(pose.angle, builtPose_.angle, kAngleTolerance) &&
                    Near(pose.scale.x, builtPose_.scale.x, kScaleTolerance) &&
                    Near(pose.scale.y, builtPose_.scale.y, kScaleTolerance);
  if (!same) {
    // Reshaped in place rather than rebuilt, so touching contacts do not begin again.
    builtPose_ = pose;
    Reshape(*fixture_, pose);
    Resynchronize(*fixture_->GetBody());
    if (rb) rb->UpdateMass();
  }
  // The pose on an own body leaves out the object's position and angle, so plain movement is not
  // seen above and is passed to the body here. Exact comparison works because both sides come
  // straight from the transform.
  if (ownBody_) {
    const Transform& t = transform();
    const Vec2 p = t.position().xy();
    const float angle = t.eulerAngles().z;
    if (p != ownBodyPosition_ || angle != ownBodyAngle_) {
      ownBodyPosition_ = p;
      ownBodyAngle_ = angle;
      ownBody_->SetTransform(b2Vec2(p.x, p.y), angle * kDegToRad);
    }
  }
}

}  // namespace engine
