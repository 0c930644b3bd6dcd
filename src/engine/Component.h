// Base of every behaviour attached to a scene object. The lifecycle moments do nothing by
// default, so a component overrides only what it needs:
//   Awake      created (the first time its object is active)
//   OnEnable   becomes active (object active in the hierarchy and the component enabled)
//   Start      before its first frame
//   Update     every frame;  FixedUpdate  every physics step
//   OnDisable  becomes inactive;  OnDestroy  destroyed
//   OnScreenChanged  the screen changed size or safe area (a rotation, a resized window); told
//              to every component created so far, active or not
// Contact notifications arrive after the physics step that produced them.
#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Application;
class Collider2D;
class GameObject;
class Routine;
class Transform;
struct Collision2D;

class Component : public Lifetime {
 public:
  // A component is taken out of the frame calls when its object is destroyed, never later.
  virtual ~Component() {
    assert(updateSlot_ == kNoSlot && fixedUpdateSlot_ == kNoSlot &&
           "a component destroyed while still called");
  }
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Application& app() const;

  bool enabled() const { return enabled_; }
  // Enables or disables this component alone; a disabled component gets no frame or physics
  // steps and is told OnDisable / OnEnable.
  void SetEnabled(bool enabled);
  // Active in the hierarchy and enabled: receives frame and physics steps.
  bool IsRunning() const { return running_; }

  // Starts a timed routine owned by this component. It runs at once up to its first wait and
  // ends when the object is destroyed or deactivated. The id stops it alone (StopRoutine).
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // Left as they are, these take the component out of their frame calls at the first one.
  virtual void Update();
  virtual void FixedUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnScreenChanged() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}

 private:
  friend class GameObject;
  friend class Application;
  friend class PhysicsWorld;

  // Brings the lifecycle in line with the object's state (awake, enabled, disabled).
  void Sync();

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool running_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  // Where the application keeps this component in its Update and FixedUpdate lists while it is
  // registered and called.
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t updateSlot_ = kNoSlot;
  size_t fixedUpdateSlot_ = kNoSlot;
  // Counts StopAllRoutines calls, so a routine that stops its owner's routines before its first
  // wait is not registered afterwards.
  unsigned routineStops_ = 0;
};

// `c` as a T, or null. A final T is told by its exact type, a comparison of type names, far
// cheaper than the search of a cast (the UI asks each object's components every frame);
// any other T is cast.
template <class T, class C>
T* ComponentAs(C* c) {
  using Plain = std::remove_const_t<T>;
  if constexpr (std::is_final_v<Plain>) {
    return c && typeid(*c) == typeid(Plain) ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace engine
