#include "engine/Component.h"

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace engine {

Transform& Component::transform() const {
  return object_->transform();
}

Application& Component::app() const {
  return object_->app();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Sync();
}

RoutineId Component::StartRoutine(Routine routine) {
  return app().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  app().StopRoutine(id);
}

void Component::Update() {
  app().DropFromUpdates(*this);
}

void Component::FixedUpdate() {
  app().DropFromFixedUpdates(*this);
}

void Component::StopAllRoutines() {
  app().StopRoutines(*this);
}

void Component::Sync() {
  GameObject& o = *object_;
  const bool live = o.IsBorn() && !o.IsDestroyRequested() && o.IsActiveInHierarchy();
  if (live && !awoken_) {
    awoken_ = true;
    o.app().RegisterComponent(*this);
    Awake();
  }
  // Awake may have asked for this object's destruction (a second single instance, say): such a
  // component never becomes active.
  const bool run = live && enabled_ && !o.IsDestroyRequested();
  if (run && !running_) {
    running_ = true;
    OnEnable();
    if (!started_ && !startQueued_) {
      startQueued_ = true;
      o.app().QueueStart(*this);
    }
  } else if (!run && running_) {
    running_ = false;
    OnDisable();
  }
  // Routines end when the object goes inactive, even if it is switched back on before the next
  // routine step; disabling the component alone keeps them.
  if (!live && awoken_) o.app().StopRoutines(*this);
}

}  // namespace engine
