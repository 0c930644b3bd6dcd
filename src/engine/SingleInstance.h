// The single-instance rule of the game's managers, in one place: the first live component of a
// class registers as its Instance; a second copy destroys its own scene object; a destroyed
// instance counts as none. The registration is class-level state, fresh in every application.
//
//   class BlockManager : public Component, public SingleInstance<BlockManager> {
//     void Awake() override { if (!ClaimInstance(this)) return; ... }
//   };
#pragma once

#include <typeinfo>

#include "engine/ClassLevel.h"
#include "engine/GameObject.h"
#include "engine/ProgrammerError.h"
#include "engine/Ref.h"

namespace engine {

void DestroyObject(GameObject& object);

template <class T>
class SingleInstance {
 public:
  static T* Instance() { return slot_->get(); }
  // The instance, for callers that cannot go on without one: none is a programmer error (a scene
  // built without the manager) and stops the program, naming the class.
  static T& Required() {
    if (T* t = Instance()) return *t;
    ProgrammerError("no " + DemangledName(typeid(T)) + " in the scene, and the caller needs one");
  }

 protected:
  // Registers `self`, or destroys self's object when a live instance exists. Returns whether
  // `self` is now the instance.
  static bool ClaimInstance(T* self) {
    T* current = Instance();
    if (current && current != self) {
      DestroyObject(self->gameObject());
      return false;
    }
    *slot_ = Ref<T>(self);
    return true;
  }
  // Clears the registration if `self` holds it.
  static void ReleaseInstance(T* self) {
    if (Instance() == self) *slot_ = Ref<T>();
  }

 private:
  static inline ClassLevel<Ref<T>> slot_;
};

}  // namespace engine
