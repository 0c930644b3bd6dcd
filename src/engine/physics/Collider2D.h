// Base of the shapes that collide. A collider becomes a fixture of the Rigidbody2D on its own
// object or the nearest ancestor, placed by its pose relative to that body; with no body above it
// gets a static body of its own that follows its transform. Triggers report overlaps and push
// nothing.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  // Restitution, 0 (no bounce) to 1.
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  // Centre of the shape in the object's local space.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);

  // The body this collider is a shape of; null when none is above it.
  Rigidbody2D* attachedRigidbody() const { return attached_; }
  // World-space axis-aligned box around the shape, from the transform (valid before birth too).
  virtual Rect bounds() const = 0;

 protected:
  // The shape's placement on its body: centre and angle (degrees) in the body's frame, and the
  // object's lossy scale (absolute) to apply to the shape's size.
  struct ShapePose {
    Vec2 center{};
    float angle = 0;
    Vec2 scale{1, 1};
  };

  Collider2D(Vec2 offset, bool isTrigger, float friction, float bounciness);

  virtual b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def,
                                   const ShapePose& pose) const = 0;
  // Changes the existing fixture's shape in place, keeping its contacts.
  virtual void Reshape(b2Fixture& fixture, const ShapePose& pose) const = 0;
  // The shape changed: rebuilds the fixture now if there is one.
  void ShapeChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;

  PhysicsWorld& physics() const;
  Rigidbody2D* FindRigidbody() const;
  ShapePose ComputePose(Rigidbody2D* body) const;
  void Attach();
  // `forgetOverlaps` when leaving the simulation, not when only rebuilding.
  void Detach(bool forgetOverlaps);
  // Before each step: follows reparenting, local moves and scale changes.
  void Refresh();
  // Called by a body being destroyed: its fixtures go with it.
  void DropFixture();

  Vec2 offset_;
  bool isTrigger_;
  float friction_;
  float bounciness_;

  // Given by the world when the collider wakes; orders contact pairs (see PhysicsWorld).
  std::uint64_t serial_ = 0;
  Rigidbody2D* attached_ = nullptr;
  // FindRigidbody's last answer, and the hierarchy version it holds for.
  mutable Rigidbody2D* found_ = nullptr;
  mutable std::uint64_t foundVersion_ = 0;
  b2Body* ownBody_ = nullptr;  // the implicit static body, when no Rigidbody2D is above
  b2Fixture* fixture_ = nullptr;
  ShapePose builtPose_{};
  Vec2 ownBodyPosition_{};  // the transform pose the implicit body was last placed at
  float ownBodyAngle_ = 0;
};

}  // namespace engine
