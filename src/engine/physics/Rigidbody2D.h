// A body simulated by the physics world. Its object's transform follows the body after every
// step, and moving the transform directly teleports the body. Colliders on its object and on
// descendants without a body of their own are its shapes; its mass is spread over them.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

// Dynamic bodies react to gravity, forces and contacts; kinematic ones move only by velocity
// and MovePosition and push dynamic bodies aside; static ones never move in the simulation.
enum class BodyType { Dynamic, Kinematic, Static };

// Force: applied over the next step (units of mass * distance / s^2).
// Impulse: changes the velocity at once by impulse / mass.
enum class ForceMode2D { Force, Impulse };

// Axes the simulation may not change. Box2D has fixed rotation but no frozen position axis: those
// are held by the body itself around each step.
enum class RigidbodyConstraints2D : unsigned {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezeRotation = 4,
  FreezeAll = 7,
};

constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
// True when every flag of `flags` is set in `set`.
constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flags) {
  return (set & flags) == flags;
}

// None: drawn where the last physics step left the body. Interpolate: drawn between its last two
// steps at the frame's moment, so it moves smoothly at any frame rate; the simulation and the
// transform that game code reads are the same either way.
enum class RigidbodyInterpolation2D { None, Interpolate };

struct Rigidbody2DDef {
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;
  float gravityScale = 1;
  float linearDrag = 0;
  float angularDrag = 0.05f;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
  bool simulated = true;
  // Continuous collision against other moving bodies too (fast, thin objects).
  bool bullet = false;
  RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None;
  // Starting velocity; angular in degrees per second.
  Vec2 velocity{};
  float angularVelocity = 0;
};

class Rigidbody2D : public Component {
 public:
  explicit Rigidbody2D(Rigidbody2DDef def = {});

  // Settings: each may be set before birth or changed while running.
  BodyType bodyType() const { return def_.bodyType; }
  void SetBodyType(BodyType type);
  // Positive; the colliders' densities are derived so the body weighs exactly this.
  float mass() const { return def_.mass; }
  void SetMass(float mass);
  float gravityScale() const { return def_.gravityScale; }
  void SetGravityScale(float scale);
  float linearDrag() const { return def_.linearDrag; }
  void SetLinearDrag(float drag);
  float angularDrag() const { return def_.angularDrag; }
  void SetAngularDrag(float drag);
  RigidbodyConstraints2D constraints() const { return def_.constraints; }
  void SetConstraints(RigidbodyConstraints2D constraints);
  // An unsimulated body stays where it is, touches nothing and is touched by nothing.
  bool IsSimulated() const { return def_.simulated; }
  void SetSimulated(bool simulated);

  RigidbodyInterpolation2D interpolation() const { return def_.interpolation; }
  void SetInterpolation(RigidbodyInterpolation2D mode) { def_.interpolation = mode; }
  // Where the body is drawn when the frame is `fraction` (0 to 1) of a step past the last step:
  // the transform's pose less the part of that step's motion not yet shown. Relative to the
  // transform, so a teleport since the step moves the drawn pose along with it.
  Vec2 DrawnPositionOffset(float fraction) const;
  float DrawnRotationOffset(float fraction) const;

  // World pose. SetPosition / SetRotation teleport: body and transform change at once.
  Vec2 position() const;
  void SetPosition(Vec2 position);
  float rotation() const;  // degrees
  void SetRotation(float degrees);
  // Moves through the simulation during the next step, pushing what is in the way; after that
  // step the body is exactly at `target` and has the velocity it had before.
  void MovePosition(Vec2 target);

  Vec2 velocity() const;
  void SetVelocity(Vec2 velocity);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

  // The colliders that are currently shapes of this body.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Collider2D;
  friend class PhysicsWorld;

  PhysicsWorld& physics() const;
  // Creates the Box2D body once the object is born; later calls do nothing.
  void EnsureBody();
  void ApplyEnabled();
  void UpdateMass();
  Vec2 MaskFrozen(Vec2 velocity) const;
  void BeforeStep(float dt);
  void AfterStep();
  void RecordSyncedPose();
  void WriteTransform();

  Rigidbody2DDef def_;
  // Exists from Awake to OnDestroy; never for an object that is not born.
  b2Body* body_ = nullptr;
  bool tornDown_ = false;
  std::vector<Collider2D*> colliders_;

  bool moving_ = false;
  Vec2 moveTarget_{};
  Vec2 velocityBeforeMove_{};
  Vec2 heldPosition_{};  // the frozen axes' values during a step
  // The pose at the start of the last step and the motion the simulation made in it (none for a
  // body left out of the step); teleports are not motion.
  Vec2 stepStartPosition_{};
  float stepStartAngle_ = 0;
  Vec2 stepMotion_{};
  float stepTurn_ = 0;  // degrees

  // The transform's world pose as last written or read by the physics: a difference means game
  // code moved the object, and the body follows it before the next step.
  Vec3 syncedPosition_{};
  float syncedAngle_ = 0;
  unsigned syncedStamp_ = 0;
};

}  // namespace engine
