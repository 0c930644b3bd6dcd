// Steps the Box2D world, keeps bodies and transforms in line around each step, and collects and
// delivers contact notifications.
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

Collider2D* ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

Vec2 ToVec2(b2Vec2 v) {
  return {v.x, v.y};
}

template <class T>
void Compact(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

// Records the contacts Box2D begins during its step; nothing may change the world here.
class PhysicsWorld::ContactListener : public b2ContactListener {
 public:
  explicit ContactListener(PhysicsWorld& world) : world_(world) {}

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    PendingContact pc{Ref<Collider2D>(a), Ref<Collider2D>(b)};
    pc.trigger = fa->IsSensor() || fb->IsSensor();
    // A pair already overlapping before the step, now reported by Box2D because a body changed
    // type or a fixture was rebuilt: the same overlap going on, not a new one.
    const ColliderPair pair = PairOf(a, b);
    if (pc.trigger &&
        (world_.kinematicOverlaps_.contains(pair) || world_.handedOver_.contains(pair)))
      return;
    if (!pc.trigger) {
      b2WorldManifold manifold;
      contact->GetWorldManifold(&manifold);
      const int count = contact->GetManifold()->pointCount;
      b2Vec2 point(0, 0);
      for (int i = 0; i < count; ++i) point += manifold.points[i];
      if (count > 0) point *= 1.0f / static_cast<float>(count);
      pc.point = ToVec2(point);
      pc.normal = ToVec2(manifold.normal);
      pc.velocityOfBRelativeToA = ToVec2(fb->GetBody()->GetLinearVelocityFromWorldPoint(point) -
                                         fa->GetBody()->GetLinearVelocityFromWorldPoint(point));
    }
    world_.pending_.push_back(std::move(pc));
  }

  // Inside the step an end is a separation. Outside it, game code changed a body or fixture
  // while the pair overlapped; if they still overlap after the next step, it is no new overlap.
  void EndContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (world_.IsLocked() || !(fa->IsSensor() || fb->IsSensor())) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (a && b) world_.handedOver_.insert(PairOf(a, b));
  }

 private:
  PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(Application&)
    : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))),
      listener_(std::make_unique<ContactListener>(*this)) {
  world_->SetContactListener(listener_.get());
}

// Every body and fixture is freed with the world; components that still point at them never
// touch them again (their destructors leave physics alone).
PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const {
  return ToVec2(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
  world_->SetGravity(b2Vec2(gravity.x, gravity.y));
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

bool PhysicsWorld::IsLocked() const {
  return world_->IsLocked();
}

int PhysicsWorld::bodyCount() const {
  return world_->GetBodyCount();
}

void PhysicsWorld::Track(Rigidbody2D& body) {
  bodies_.emplace_back(&body);
}

void PhysicsWorld::Track(Collider2D& collider) {
  collider.serial_ = ++lastColliderSerial_;
  colliders_.emplace_back(&collider);
}

bool PhysicsWorld::ColliderPair::operator<(const ColliderPair& other) const {
  return std::pair(firstSerial, secondSerial) < std::pair(other.firstSerial, other.secondSerial);
}

PhysicsWorld::ColliderPair PhysicsWorld::PairOf(Collider2D* a, Collider2D* b) {
  if (b->serial_ < a->serial_) std::swap(a, b);
  return {a->serial_, b->serial_, a, b};
}

void PhysicsWorld::ForgetOverlaps(const Collider2D& collider) {
  auto involves = [&](const ColliderPair& p) {
    return p.firstSerial == collider.serial_ || p.secondSerial == collider.serial_;
  };
  std::erase_if(kinematicOverlaps_, involves);
  std::erase_if(handedOver_, involves);
}

void PhysicsWorld::Step(float dt) {
  Compact(bodies_);
  Compact(colliders_);
  // By index, up to the counts at the start: a rebuilt collider or a new body is appended (the
  // lists only grow until the next step's compaction) and waits for that step.
  const size_t bodies = bodies_.size();
  const size_t colliders = colliders_.size();
  for (size_t i = 0; i < bodies; ++i) {
    if (Rigidbody2D* rb = bodies_[i].get()) rb->BeforeStep(dt);
  }
  for (size_t i = 0; i < colliders; ++i) {
    if (Collider2D* c = colliders_[i].get()) c->Refresh();
  }
  world_->Step(dt, kVelocityIterations, kPositionIterations);
  for (size_t i = 0; i < bodies; ++i) {
    if (Rigidbody2D* rb = bodies_[i].get()) rb->AfterStep();
  }
  FindKinematicOverlaps();
}

void PhysicsWorld::FindKinematicOverlaps() {
  struct Query : b2QueryCallback {
    b2Fixture* trigger = nullptr;
    std::set<ColliderPair>* found = nullptr;

    bool ReportFixture(b2Fixture* other) override {
      const b2Body* body = trigger->GetBody();
      const b2Body* otherBody = other->GetBody();
      if (otherBody == body || otherBody->GetType() == b2_dynamicBody) return true;
      Collider2D* a = ColliderOf(trigger);
      Collider2D* b = ColliderOf(other);
      if (!a || !b) return true;
      if (b2TestOverlap(trigger->GetShape(), 0, other->GetShape(), 0, body->GetTransform(),
                        otherBody->GetTransform())) {
        found->insert(PairOf(a, b));
      }
      return true;
    }
  };

  std::set<ColliderPair> now;
  Query query;
  query.found = &now;
  for (const auto& ref : colliders_) {
    Collider2D* c = ref.get();
    if (!c || !c->fixture_ || !c->fixture_->IsSensor()) continue;
    b2Body* body = c->fixture_->GetBody();
    if (!body->IsEnabled() || body->GetType() == b2_dynamicBody) continue;
    b2AABB box;
    c->fixture_->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
    query.trigger = c->fixture_;
    world_->QueryAABB(&query, box);
  }
  for (const ColliderPair& pair : now) {
    if (kinematicOverlaps_.contains(pair) || handedOver_.contains(pair)) continue;
    PendingContact pc{Ref<Collider2D>(pair.first), Ref<Collider2D>(pair.second)};
    pc.trigger = true;
    pending_.push_back(std::move(pc));
  }
  kinematicOverlaps_ = std::move(now);
  handedOver_.clear();
}

void PhysicsWorld::DeliverContacts() {
  auto batch = std::move(pending_);
  pending_.clear();
  for (const PendingContact& contact : batch) {
    DeliverSide(contact, true);
    DeliverSide(contact, false);
  }
}

void PhysicsWorld::DeliverSide(const PendingContact& contact, bool toA) {
  const Ref<Collider2D>& ownRef = toA ? contact.a : contact.b;
  const Ref<Collider2D>& otherRef = toA ? contact.b : contact.a;
  Collider2D* own = ownRef.get();
  if (!own || !otherRef) return;

  // The collider's object is told, and the body's object when the collider sits on a child.
  std::vector<Ref<GameObject>> targets{Ref<GameObject>(&own->gameObject())};
  if (Rigidbody2D* rb = own->attachedRigidbody(); rb && &rb->gameObject() != &own->gameObject())
    targets.emplace_back(&rb->gameObject());

  for (const Ref<GameObject>& target : targets) {
    GameObject* object = target.get();
    if (!object) continue;
    // Callbacks may add or destroy components and objects: hold everything through Refs.
    std::vector<Ref<Component>> components;
    for (const auto& c : object->components()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components) {
      Component* c = ref.get();
      Collider2D* other = otherRef.get();
      if (!other || !ownRef) return;
      if (!c || !c->IsRunning()) continue;
      if (contact.trigger) {
        c->OnTriggerEnter2D(*other);
        continue;
      }
      Collision2D collision;
      collision.gameObject = &other->gameObject();
      collision.collider = other;
      collision.rigidbody = other->attachedRigidbody();
      collision.otherCollider = ownRef.get();
      collision.point = contact.point;
      collision.normal = toA ? contact.normal * -1.0f : contact.normal;
      collision.relativeVelocity =
          toA ? contact.velocityOfBRelativeToA : contact.velocityOfBRelativeToA * -1.0f;
      c->OnCollisionEnter2D(collision);
    }
  }
}

}  // namespace engine
