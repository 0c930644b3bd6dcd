// The 2D physics of one application: a Box2D world stepped at the fixed rate. Before a step,
// bodies whose transforms game code moved are placed there; after it, body poses are written
// back into the transforms. Contacts that begin in a step are collected and handed to the
// components of both objects once the step is over (Box2D's world is locked inside its own
// callbacks, and game code reacting to a contact usually wants to change it).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

class b2World;

namespace engine {

class Application;
class Collider2D;
class Rigidbody2D;

class PhysicsWorld {
 public:
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  explicit PhysicsWorld(Application& app);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // World gravity in units per second squared; (0, -9.81) by default. Changing it wakes every
  // sleeping body so the change shows at once.
  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);

  // Simulates one fixed step; contacts begun in it are collected.
  void Step(float dt);
  // Hands the collected contacts to the components of both objects.
  void DeliverContacts();
  // True only inside Box2D's step: contact notifications never see it set.
  bool IsLocked() const;
  // Bodies in the Box2D world, implicit static ones included (for checks and diagnostics).
  int bodyCount() const;

 private:
  friend class Collider2D;
  friend class DrawnPoses;
  friend class Rigidbody2D;
  class ContactListener;

  // A contact begun in the last step, between collider a and collider b.
  struct PendingContact {
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    bool trigger = false;
    Vec2 point{};
    Vec2 normal{};  // from a towards b
    Vec2 velocityOfBRelativeToA{};
  };
  // Two colliders, the one created first as `first`. Pairs sort by creation serial, never by
  // address, so contacts are handed out in the same order in every process.
  struct ColliderPair {
    std::uint64_t firstSerial = 0;
    std::uint64_t secondSerial = 0;
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;
    bool operator<(const ColliderPair& other) const;
  };
  static ColliderPair PairOf(Collider2D* a, Collider2D* b);

  b2World& world() { return *world_; }
  void Track(Rigidbody2D& body);
  void Track(Collider2D& collider);
  void ForgetOverlaps(const Collider2D& collider);
  void FindKinematicOverlaps();
  void DeliverSide(const PendingContact& contact, bool toA);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactListener> listener_;
  // In creation order, so a parent body's transform is written before its children's.
  std::vector<Ref<Rigidbody2D>> bodies_;
  std::vector<Ref<Collider2D>> colliders_;
  std::vector<PendingContact> pending_;
  std::uint64_t lastColliderSerial_ = 0;
  // Trigger overlaps between two non-dynamic bodies, which Box2D does not report: found by our
  // own test after each step and kept until the pair separates, so each overlap begins once.
  std::set<ColliderPair> kinematicOverlaps_;
  // Trigger pairs whose Box2D contact game code ended between steps (a body type change, a
  // rebuilt fixture): still overlapping after the next step means the overlap went on.
  std::set<ColliderPair> handedOver_;
};

}  // namespace engine
