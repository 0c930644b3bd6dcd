// Small scene pieces shared by the physics tests: a component that records every contact it is
// told about, object builders, and stepping by whole physics steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

// Records contact notifications; `react` runs after each one is recorded.
class ContactLog : public Component {
 public:
  struct Entry {
    bool trigger = false;
    std::string otherTag;
    bool worldLocked = false;
    // The own transform and body as seen inside the callback: equal once poses are synced.
    Vec2 transformPosition{};
    Vec2 bodyPosition{};
    Collision2D collision{};
  };

  std::vector<Entry> entries;
  std::function<void(ContactLog&)> react;

  int Collisions() const { return Count(false); }
  int Triggers() const { return Count(true); }

 protected:
  void OnCollisionEnter2D(const Collision2D& c) override {
    Entry e = Record(false, c.gameObject->tag());
    e.collision = c;
    Push(e);
  }
  void OnTriggerEnter2D(Collider2D& other) override {
    Push(Record(true, other.gameObject().tag()));
  }

 private:
  int Count(bool trigger) const {
    int n = 0;
    for (const Entry& e : entries) n += e.trigger == trigger;
    return n;
  }
  Entry Record(bool trigger, const std::string& tag) {
    Entry e;
    e.trigger = trigger;
    e.otherTag = tag;
    e.worldLocked = app().physics().IsLocked();
    e.transformPosition = transform().position().xy();
    if (auto* rb = gameObject().GetComponentInParent<Rigidbody2D>())
      e.bodyPosition = rb->position();
    return e;
  }
  void Push(const Entry& e) {
    entries.push_back(e);
    // A copy: the reaction may destroy this component, and with it `react`.
    if (auto reaction = react) reaction(*this);
  }
};

// Counts physics steps, so tests can step by whole steps whatever the frame rate.
class StepCounter : public Component {
 public:
  int steps = 0;

 protected:
  void FixedUpdate() override { ++steps; }
};

// Runs frames until `n` more physics steps have happened.
inline void StepPhysics(Application& app, int n) {
  StepCounter* counter = app.FindComponent<StepCounter>();
  if (!counter) counter = &app.CreateObject("step counter").AddComponent<StepCounter>();
  const int target = counter->steps + n;
  while (counter->steps < target) app.StepFrame();
}

struct BoxSetup {
  std::string name = "body";
  std::string tag = "Untagged";
  Vec2 position{};
  Vec2 size{1, 1};
  // Without a body kind the box is a bare collider on an implicit static body.
  bool hasBody = true;
  BodyType type = BodyType::Dynamic;
  bool trigger = false;
  float gravityScale = 1;
};

// A root object with an optional Rigidbody2D, a box collider and a ContactLog.
inline GameObject& SpawnBox(Application& app, const BoxSetup& setup,
                            const std::function<void(GameObject&)>& extra = {}) {
  return app.Spawn(setup.name, [&](GameObject& o) {
    o.SetTag(setup.tag);
    o.transform().SetPosition({setup.position.x, setup.position.y, 0});
    if (setup.hasBody) {
      auto& rb = o.AddComponent<Rigidbody2D>();
      rb.SetBodyType(setup.type);
      rb.SetGravityScale(setup.gravityScale);
    }
    auto& box = o.AddComponent<BoxCollider2D>();
    box.SetSize(setup.size);
    box.SetTrigger(setup.trigger);
    o.AddComponent<ContactLog>();
    if (extra) extra(o);
  });
}

// A wide static floor whose top is at y = 0.5.
inline GameObject& SpawnGround(Application& app) {
  BoxSetup setup;
  setup.name = "ground";
  setup.tag = "Ground";
  setup.size = {20, 1};
  setup.hasBody = false;
  return SpawnBox(app, setup);
}

inline Rigidbody2D& BodyOf(GameObject& o) {
  return *o.GetComponent<Rigidbody2D>();
}
inline ContactLog& LogOf(GameObject& o) {
  return *o.GetComponent<ContactLog>();
}

}  // namespace physics_test
