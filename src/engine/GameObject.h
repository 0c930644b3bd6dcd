// A scene object: a transform, a tag, an active flag, child objects and components. Objects are
// owned by their parent (or by the application for root objects) and destroyed at the end of the
// frame in which Destroy was asked for. An object is "born" once its builder has run: only then
// do its components get their lifecycle calls, so a template can set every field first.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class GameObject : public Lifetime {
 public:
  GameObject(Application& app, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Application& app() const { return *app_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  // Rendering layer, 0 to 31: a camera draws the objects whose layer its culling mask holds.
  // Not inherited: a copy or a child starts on layer 0 unless set (SetLayerInChildren).
  int layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerInChildren(int layer);

  // Own flag, and whether this object and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool IsActiveInHierarchy() const;
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  // Moves this object under `parent` (null: to the root). With `worldPositionStays` the world
  // position, rotation and scale are kept; otherwise the local values are. A parent that is
  // this object or one of its descendants is a programmer error: the program stops.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // A new child object; it is born with this object (or at once if this one is already born).
  GameObject& CreateChild(std::string name);
  // The first descendant with this name, searching depth first; null when none.
  GameObject* FindChild(const std::string& name) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren() const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool IsBorn() const { return born_; }
  bool IsDestroyRequested() const { return destroyRequested_; }
  bool IsKeptAcrossLoads() const { return keepAcrossLoads_; }

 private:
  friend class Application;

  void AttachComponent(std::unique_ptr<Component> c);
  void SyncComponents();  // this object and its subtree
  void BeBorn();          // Awake for the subtree, then OnEnable
  void AwakeSubtree();
  void NotifyDestroy();  // OnDisable / OnDestroy for the subtree, then end lives
  std::unique_ptr<GameObject> DetachChild(GameObject* child);

  Application* app_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool born_ = false;
  bool destroyRequested_ = false;
  bool keepAcrossLoads_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  AttachComponent(std::move(c));
  return ref;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = ComponentAs<T>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  }
  for (const auto& child : children_) {
    auto sub = child->GetComponentsInChildren<T>();
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

// Shows or hides the object `object` names, when it still lives: screens hold references to
// their parts, any of which a reload may already have destroyed.
inline void SetActiveIfAlive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace engine
