/*
 * Keeps the scene tree and turns changes to it into component lifecycle calls. Each parent owns
 * its children through unique_ptr, with the application holding the roots, so moving an object
 * hands that pointer from one owner to the other. Until BeBorn runs, edits only record state;
 * afterwards they end in Component::Sync, which compares that state with what the component was
 * last told. NotifyDestroy closes the cycle but frees nothing: memory stays with the owner.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/Application.h"
#include "engine/ProgrammerError.h"

namespace engine {

GameObject::GameObject(Application& app, std::string name)
    : app_(&app), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::IsActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

void GameObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
  layer_ = layer;
}

void GameObject::SetLayerInChildren(int layer) {
  SetLayer(layer);
  for (const auto& child : children_) child->SetLayerInChildren(layer);
}

// Before birth only the flag is stored, and BeBorn reads it later. Afterwards the whole subtree is
// synced, since descendants' activity depends on this flag too.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (born_) SyncComponents();
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Under itself or its own subtree the object would own itself: a loop no walk ever leaves.
  for (const GameObject* above = parent; above; above = above->parent_) {
    if (above == this)
      ProgrammerError("SetParent: \"" + name_ + "\" cannot go under " +
                      (parent == this ? "itself" : "its own descendant \"" + parent->name_ + "\""));
  }
  // The world values must be read while the old parent is still linked; they are derived from it.
  const Vec3 pos = transform_.position();
  const Vec3 euler = transform_.eulerAngles();
  const Vec3 scale = transform_.lossyScale();

  std::unique_ptr<GameObject> self = parent_ ? parent_->DetachChild(this) : app_->TakeRoot(*this);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
    app_->HierarchyChanged();
  } else {
    app_->AdoptRoot(std::move(self));
  }
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetEulerAngles(euler);
    const Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3{1, 1, 1};
    // A local scale is the world scale over the parent's: 6 under a parent of 2 gives 3. A zero
    // parent scale cannot be divided out, so the world value is used as it is.
    auto div = [](float v, float by) { return by == 0 ? v : v / by; };
    transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }
  if (born_) SyncComponents();
}

GameObject& GameObject::CreateChild(std::string name) {
  auto child = std::make_unique<GameObject>(*app_, std::move(name));
  child->parent_ = this;
  GameObject& ref = *child;
  children_.push_back(std::move(child));
  app_->HierarchyChanged();
  // Born only once linked, so an Awake in the child already sees its parent and the ancestors'
  // active flags.
  if (born_) ref.BeBorn();
  return ref;
}

GameObject* GameObject::FindChild(const std::string& name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    // A child's subtree is searched before its next sibling, so with children A (holding a B) and
    // then B, the B inside A is returned.
    if (GameObject* deeper = c->FindChild(name)) return deeper;
  }
  return nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  app_->HierarchyChanged();
  if (born_) ref.Sync();
}

namespace {
void CollectComponents(GameObject& o, std::vector<Ref<Component>>& out) {
  for (const auto& c : o.components()) out.emplace_back(c.get());
  for (const auto& child : o.children()) CollectComponents(*child, out);
}
}  // namespace

void GameObject::SyncComponents() {
  // Collected before any call, because a lifecycle method may add or remove components and
  // children; the refs let those that have gone be skipped.
  std::vector<Ref<Component>> all;
  CollectComponents(*this, all);
  for (auto& ref : all) {
    if (Component* c = ref.get()) c->Sync();
  }
}

void GameObject::BeBorn() {
  if (born_) return;
  // The whole tree is born together: first every Awake, then every OnEnable, so components may
  // look each other up when they become active.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Set on the whole subtree before the first Awake, so whatever an Awake creates or attaches
    // here is born or synced at once.
    o->born_ = true;
    for (const auto& child : o->children_) stack.push_back(child.get());
  }
  app_->HierarchyChanged();
  std::vector<Ref<Component>> all;
  CollectComponents(*this, all);
  for (auto& ref : all) {
    Component* c = ref.get();
    if (!c || c->awoken_) continue;
    GameObject& owner = c->gameObject();
    if (owner.IsActiveInHierarchy() && !owner.IsDestroyRequested()) {
      // Set before the call, so a Sync triggered from inside Awake, by SetActive for example, does
      // not awaken the component twice.
      c->awoken_ = true;
      app_->RegisterComponent(*c);
      c->Awake();
    }
  }
  for (auto& ref : all) {
    if (Component* c = ref.get()) c->Sync();
  }
}

// Works in full passes, OnDisable, OnDestroy, then the end of lives, so components can still reach
// one another during both notifications. Those that never awoke get no OnDestroy.
void GameObject::NotifyDestroy() {
  std::vector<Ref<Component>> all;
  CollectComponents(*this, all);
  for (auto& ref : all) {
    Component* c = ref.get();
    if (c && c->running_) {
      c->running_ = false;
      c->OnDisable();
    }
  }
  for (auto& ref : all) {
    Component* c = ref.get();
    if (c && c->awoken_) c->OnDestroy();
  }
  for (auto& ref : all) {
    if (Component* c = ref.get()) {
      // Component's destructor asserts that it holds no update slot, so it leaves the
      // application's lists here, before its memory goes.
      app_->UnregisterComponent(*c);
      c->EndLife();
    }
  }
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->EndLife();
    for (const auto& child : o->children_) stack.push_back(child.get());
  }
}

// Returns null when `child` is not directly under this object. The siblings keep their order, and
// the child's parent_ is left for SetParent to overwrite.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  children_.erase(it);
  app_->HierarchyChanged();
  return out;
}

}  // namespace engine
