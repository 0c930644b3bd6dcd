// Subscription handles, and the hidden component that ends subscriptions tied to a scene object.
#include "engine/Observable.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
namespace {

// Disposes its object's subscriptions when the object is destroyed. The destructor disposes too:
// an object destroyed before it was ever active gets no OnDestroy.
class DisposeOnDestroy final : public Component {
 public:
  ~DisposeOnDestroy() override;
  void Add(Subscription subscription);

 private:
  void OnDestroy() override;
  void DisposeAll();

  std::vector<Subscription> subscriptions_;
};

DisposeOnDestroy::~DisposeOnDestroy() {
  DisposeAll();
}

void DisposeOnDestroy::Add(Subscription subscription) {
  // Drop the ones already ended, so an object that subscribes again and again stays small.
  std::erase_if(subscriptions_, [](const Subscription& s) { return s.IsDisposed(); });
  subscriptions_.push_back(std::move(subscription));
}

void DisposeOnDestroy::OnDestroy() {
  DisposeAll();
}

void DisposeOnDestroy::DisposeAll() {
  const std::vector<Subscription> all = std::move(subscriptions_);
  subscriptions_.clear();
  for (const Subscription& s : all) s.Dispose();
}

}  // namespace

Subscription::Subscription(std::shared_ptr<State> state) : state_(std::move(state)) {}

void Subscription::Dispose() const {
  if (!state_ || state_->disposed) return;
  state_->disposed = true;
  const std::function<void()> onDispose = std::move(state_->onDispose);
  state_->onDispose = nullptr;
  if (onDispose) onDispose();
}

bool Subscription::IsDisposed() const {
  return !state_ || state_->disposed;
}

const Subscription& Subscription::AddTo(GameObject& object) const {
  if (IsDisposed()) return *this;
  if (!object.IsAlive()) {
    Dispose();
    return *this;
  }
  auto* binding = object.GetComponent<DisposeOnDestroy>();
  if (!binding) binding = &object.AddComponent<DisposeOnDestroy>();
  binding->Add(*this);
  return *this;
}

}  // namespace engine
