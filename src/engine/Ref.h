// Handles that know when their target is gone. Every scene object and component carries a
// Lifetime; a Ref to it reads as null from the moment the target is destroyed, so systems can
// keep references across frames without dangling.
#pragma once

#include <memory>

namespace engine {

class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new life
  Lifetime& operator=(const Lifetime&) { return *this; }

  // Ends the life: every Ref to this target reads as null from now on.
  void EndLife() { token_.reset(); }
  bool IsAlive() const { return token_ != nullptr; }
  std::weak_ptr<char> Token() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // T must derive from Lifetime (GameObject and Component do).
  Ref(T* target) : ptr_(target), token_(target ? target->Token() : std::weak_ptr<char>{}) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()), token_(other.Token()) {}

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  std::weak_ptr<char> Token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace engine
