// What a component is told when one of its object's colliders starts touching another solid
// collider. Filled after the physics step from the contact Box2D reported inside it.
#pragma once

#include "engine/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
  // The other side: its collider's object, the collider, and the body it belongs to (null for a
  // collider with no Rigidbody2D above it).
  GameObject* gameObject = nullptr;
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  // Our own collider in this contact.
  Collider2D* otherCollider = nullptr;
  // Contact point in world space (the mean of the manifold points) and the contact normal,
  // pointing away from the other collider towards ours.
  Vec2 point{};
  Vec2 normal{};
  // The other body's velocity at the contact point minus ours, taken as the contact began.
  Vec2 relativeVelocity{};
};

}  // namespace engine
