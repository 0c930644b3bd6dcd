// The Box2D body behind a Rigidbody2D: created at Awake, in the simulation while the component
// runs, and kept in line with the object's transform around every step.
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <iostream>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Box2D measures angles in radians while the component's interface uses degrees, so angles read
// back from the body are scaled by this.
constexpr float kRadToDeg = 1.0f / kDegToRad;

b2BodyType ToB2(BodyType type) {
  switch (type) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}

Vec2 ToVec2(b2Vec2 v) {
  return {v.x, v.y};
}
b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}

// Negative or non-finite settings are data errors: reported, and the old value kept.
bool CheckSetting(const Rigidbody2D& rb, const char* name, float value, bool positive) {
  // NaN and infinity fail the first test whatever the sign. Zero passes for the drags but not for
  // the mass, which is used as a divisor.
  if (std::isfinite(value) && (positive ? value > 0 : value >= 0)) return true;
  std::cerr << "PHYSICS: Rigidbody2D on '" << rb.gameObject().name() << "': " << name << " "
            << value << " must be " << (positive ? "positive" : "zero or more")
            << "; keeping the previous value\n";
  return false;
}

}  // namespace

Rigidbody2D::Rigidbody2D(Rigidbody2DDef def) : def_(def) {
  // An unusable starting mass silently becomes 1, because AddForce divides by the mass before the
  // body exists.
  if (!(std::isfinite(def_.mass) && def_.mass > 0)) def_.mass = 1;
}

PhysicsWorld& Rigidbody2D::physics() const {
  return app().physics();
}

void Rigidbody2D::SetBodyType(BodyType type) {
  def_.bodyType = type;
  // With no body yet, storing the setting is enough: EnsureBody reads def_ when it creates one.
  if (!body_) return;
  body_->SetType(ToB2(type));
  // Box2D would otherwise look for the new contacts only at the end of the next step.
  body_->SetTransform(body_->GetPosition(), body_->GetAngle());
  // SetType makes Box2D recompute the mass from the fixtures' densities, which would lose the
  // point mass given to a body without solid shapes.
  UpdateMass();
}

void Rigidbody2D::SetMass(float mass) {
  if (!CheckSetting(*this, "mass", mass, true)) return;
  def_.mass = mass;
  UpdateMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
  def_.gravityScale = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetLinearDrag(float drag) {
  if (!CheckSetting(*this, "linearDrag", drag, false)) return;
  def_.linearDrag = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  if (!CheckSetting(*this, "angularDrag", drag, false)) return;
  def_.angularDrag = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
  def_.constraints = constraints;
  if (!body_) return;
  body_->SetFixedRotation(HasConstraint(constraints, RigidbodyConstraints2D::FreezeRotation));
  body_->SetLinearVelocity(ToB2(MaskFrozen(ToVec2(body_->GetLinearVelocity()))));
  // Changing the fixed-rotation flag also resets Box2D's mass data, so the mass is applied again.
  UpdateMass();
}

void Rigidbody2D::SetSimulated(bool simulated) {
  def_.simulated = simulated;
  ApplyEnabled();
}

Vec2 Rigidbody2D::position() const {
  return body_ ? ToVec2(body_->GetPosition()) : transform().position().xy();
}

void Rigidbody2D::SetPosition(Vec2 position) {
  const Vec3 p = transform().position();
  transform().SetPosition({position.x, position.y, p.z});
  if (!body_) return;
  body_->SetTransform(ToB2(position), body_->GetAngle());
  body_->SetAwake(true);
  // Marks the new pose as already shared by both sides; otherwise BeforeStep would take this write
  // for a move by game code and teleport the body again.
  RecordSyncedPose();
}

float Rigidbody2D::rotation() const {
  return body_ ? body_->GetAngle() * kRadToDeg : transform().eulerAngles().z;
}

void Rigidbody2D::SetRotation(float degrees) {
  const Vec3 e = transform().eulerAngles();
  transform().SetEulerAngles({e.x, e.y, degrees});
  if (!body_) return;
  body_->SetTransform(body_->GetPosition(), degrees * kDegToRad);
  body_->SetAwake(true);
  RecordSyncedPose();
}

void Rigidbody2D::MovePosition(Vec2 target) {
  if (!body_) {
    SetPosition(target);
    return;
  }
  // Only a request: BeforeStep turns it into a velocity and AfterStep completes it. A second call
  // before the step replaces the target.
  moving_ = true;
  moveTarget_ = target;
}

Vec2 Rigidbody2D::velocity() const {
  return body_ ? ToVec2(body_->GetLinearVelocity()) : def_.velocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  def_.velocity = MaskFrozen(velocity);
  if (body_) body_->SetLinearVelocity(ToB2(def_.velocity));
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRadToDeg : def_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  // Box2D keeps integrating a set angular velocity even on a fixed-rotation body.
  if (HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezeRotation)) degreesPerSecond = 0;
  def_.angularVelocity = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (def_.bodyType != BodyType::Dynamic) return;
  if (!body_) {
    // Before birth an impulse becomes part of the starting velocity; a force has no step yet.
    if (mode == ForceMode2D::Impulse) SetVelocity(def_.velocity + force * (1.0f / def_.mass));
    return;
  }
  if (mode == ForceMode2D::Impulse) {
    body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    // The impulse may have added speed along a frozen axis, so that part is removed at once. A
    // plain force acts only inside the step, and AfterStep cancels what it did to a frozen axis.
    body_->SetLinearVelocity(ToB2(MaskFrozen(ToVec2(body_->GetLinearVelocity()))));
  } else {
    body_->ApplyForceToCenter(ToB2(force), true);
  }
}

void Rigidbody2D::Awake() {
  EnsureBody();
  // A body added at run time takes over the colliders below it that were on another body or on
  // an implicit static one.
  for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>()) {
    // FindRigidbody gives the nearest body, so colliders belonging to a body further down are left
    // alone, as are those that have no fixture yet.
    if (c->fixture_ && c->FindRigidbody() != c->attached_) c->Refresh();
  }
}

void Rigidbody2D::OnEnable() {
  ApplyEnabled();
}

void Rigidbody2D::OnDisable() {
  ApplyEnabled();
}

void Rigidbody2D::OnDestroy() {
  // Set before anything else so that EnsureBody can't create a second body during or after the
  // teardown.
  tornDown_ = true;
  app().HierarchyChanged();  // the colliders below look for another body
  if (!body_) return;
  // The fixtures go with the body; the colliders forget their overlaps only after that, since
  // Box2D reports the ended contacts while destroying.
  physics().world().DestroyBody(body_);
  body_ = nullptr;
  for (Collider2D* c : colliders_) c->DropFixture();
  colliders_.clear();
}

void Rigidbody2D::EnsureBody() {
  if (body_ || tornDown_ || !gameObject().IsBorn()) return;
  const Transform& t = transform();
  b2BodyDef bd;
  bd.type = ToB2(def_.bodyType);
  bd.position = ToB2(t.position().xy());
  bd.angle = t.eulerAngles().z * kDegToRad;
  // Masked here as well, since def_.velocity may come straight from the constructor or predate a
  // later change of constraints.
  bd.linearVelocity = ToB2(MaskFrozen(def_.velocity));
  bd.fixedRotation = HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezeRotation);
  bd.angularVelocity = bd.fixedRotation ? 0 : def_.angularVelocity * kDegToRad;
  bd.linearDamping = def_.linearDrag;
  bd.angularDamping = def_.angularDrag;
  bd.gravityScale = def_.gravityScale;
  bd.bullet = def_.bullet;
  // Enters the simulation when the component becomes active.
  bd.enabled = false;
  body_ = physics().world().CreateBody(&bd);
  RecordSyncedPose();
  physics().Track(*this);
}

void Rigidbody2D::ApplyEnabled() {
  // Computed afresh from both conditions, so callers need not know which one changed. Disabling
  // ends the body's contacts but keeps its fixtures.
  if (body_) body_->SetEnabled(def_.simulated && IsRunning());
}

// Measures the solid shapes at density 1, which yields their total area, then gives them all the
// density mass / area. With mass 2 and shapes of area 1 and 3, the density is 0.5 and the shapes
// weigh 0.5 and 1.5. Triggers count for no area and get density 0.
void Rigidbody2D::UpdateMass() {
  if (!body_) return;
  float area = 0;
  for (Collider2D* c : colliders_) {
    if (!c->fixture_ || c->fixture_->IsSensor()) continue;
    b2MassData unit;
    c->fixture_->GetShape()->ComputeMass(&unit, 1.0f);
    area += unit.mass;
  }
  const float density = area > 0 ? def_.mass / area : 0;
  for (Collider2D* c : colliders_) {
    if (c->fixture_) c->fixture_->SetDensity(c->fixture_->IsSensor() ? 0 : density);
  }
  // SetDensity alone leaves the body's mass as it was; this call adds up the fixtures again.
  body_->ResetMassData();
  if (area <= 0 && body_->GetType() == b2_dynamicBody) {
    // No solid shape to spread the mass over: a point mass (Box2D would make it 1).
    b2MassData point;
    point.mass = def_.mass;
    point.center.SetZero();
    // Zero rotational inertia means torques can't spin the body.
    point.I = 0;
    body_->SetMassData(&point);
  }
}

Vec2 Rigidbody2D::MaskFrozen(Vec2 v) const {
  if (HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
  if (HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
  return v;
}

Vec2 Rigidbody2D::DrawnPositionOffset(float fraction) const {
  return stepMotion_ * (fraction - 1);
}

float Rigidbody2D::DrawnRotationOffset(float fraction) const {
  return stepTurn_ * (fraction - 1);
}

void Rigidbody2D::BeforeStep(float dt) {
  stepMotion_ = {};
  stepTurn_ = 0;
  if (!body_) return;
  const Transform& t = transform();
  const Vec3 p = t.position();
  const float angle = t.eulerAngles().z;
  if (t.ChangeStamp() != syncedStamp_ || p != syncedPosition_ || angle != syncedAngle_) {
    body_->SetTransform(ToB2(p.xy()), angle * kDegToRad);
    body_->SetAwake(true);
    RecordSyncedPose();
  }
  if (!body_->IsEnabled()) return;
  if (moving_ && dt > 0) {
    velocityBeforeMove_ = ToVec2(body_->GetLinearVelocity());
    body_->SetLinearVelocity(ToB2((moveTarget_ - ToVec2(body_->GetPosition())) * (1.0f / dt)));
  }
  heldPosition_ = ToVec2(body_->GetPosition());
  stepStartPosition_ = heldPosition_;
  stepStartAngle_ = body_->GetAngle();
  if (body_->IsFixedRotation() && body_->GetAngularVelocity() != 0) body_->SetAngularVelocity(0);
  const Vec2 v = ToVec2(body_->GetLinearVelocity());
  const Vec2 masked = MaskFrozen(v);
  if (masked != v) body_->SetLinearVelocity(ToB2(masked));
}

void Rigidbody2D::AfterStep() {
  if (!body_ || !body_->IsEnabled()) return;
  if (moving_) {
    moving_ = false;
    body_->SetTransform(ToB2(moveTarget_), body_->GetAngle());
    body_->SetLinearVelocity(ToB2(velocityBeforeMove_));
  }
  // Contacts may have pushed a frozen axis during the step: put it back.
  Vec2 p = ToVec2(body_->GetPosition());
  const bool freezeX = HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezePositionX);
  const bool freezeY = HasConstraint(def_.constraints, RigidbodyConstraints2D::FreezePositionY);
  if (freezeX) p.x = heldPosition_.x;
  if (freezeY) p.y = heldPosition_.y;
  if (p != ToVec2(body_->GetPosition())) body_->SetTransform(ToB2(p), body_->GetAngle());
  const Vec2 v = ToVec2(body_->GetLinearVelocity());
  const Vec2 masked = MaskFrozen(v);
  if (masked != v) body_->SetLinearVelocity(ToB2(masked));
  stepMotion_ = p - stepStartPosition_;
  stepTurn_ = (body_->GetAngle() - stepStartAngle_) * kRadToDeg;
  WriteTransform();
}

void Rigidbody2D::WriteTransform() {
  Transform& t = transform();
  const Vec2 p = ToVec2(body_->GetPosition());
  const float angle = body_->GetAngle() * kRadToDeg;
  // Only what changed is written, so a resting body leaves its transform untouched; z and the
  // other two Euler angles are preserved.
  if (p != syncedPosition_.xy()) t.SetPosition({p.x, p.y, t.position().z});
  if (angle != syncedAngle_) {
    const Vec3 e = t.eulerAngles();
    t.SetEulerAngles({e.x, e.y, angle});
  }
  RecordSyncedPose();
}

void Rigidbody2D::RecordSyncedPose() {
  const Transform& t = transform();
  // Read back from the transform rather than copied from the body, because BeforeStep compares
  // these same getters for exact equality and a rounding difference would look like a move.
  syncedPosition_ = t.position();
  syncedAngle_ = t.eulerAngles().z;
  syncedStamp_ = t.ChangeStamp();
}

}  // namespace engine
