// A value holder that tells its subscribers about every change of its value (the stack height,
// the score). Subscribing calls the subscriber with the current value first; TakeWhile forwards
// values only while a condition holds. Subscriptions are handles that can end early, or together
// with a scene object (AddTo).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Event.h"

namespace engine {

class GameObject;

// A handle on one subscription. Copies share it; dropping every copy keeps the subscription
// running (it then lives as long as its source). Dispose ends it for good.
class Subscription {
 public:
  // What ending the subscription does, set by the source that made it.
  struct State {
    std::function<void()> onDispose;
    bool disposed = false;
  };

  // An empty handle reads as already disposed.
  Subscription() = default;
  explicit Subscription(std::shared_ptr<State> state);

  // Idempotent, and safe when the source is already gone or is notifying right now.
  void Dispose() const;
  bool IsDisposed() const;
  // Disposes this subscription when `object` is destroyed.
  const Subscription& AddTo(GameObject& object) const;

 private:
  std::shared_ptr<State> state_;
};

namespace detail {
template <class T>
struct ObservableCore {
  T value;
  Event<T> changed;
  // Changes made while subscribers are being told of an earlier one; delivered in order after it.
  std::deque<T> pending;
  bool notifying = false;
};
}  // namespace detail

// The values of an Observable, optionally filtered by TakeWhile conditions.
template <class T>
class ObservableSource {
 public:
  // Calls `onValue` with the current value, then with every change.
  Subscription Subscribe(std::function<void(T)> onValue) const;
  // Forwards values while `condition` holds; the first value that fails it is not forwarded and
  // ends the subscription.
  ObservableSource TakeWhile(std::function<bool(T)> condition) const;

 private:
  template <class>
  friend class Observable;
  using Core = detail::ObservableCore<T>;

  explicit ObservableSource(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  std::shared_ptr<Core> core_;
  std::vector<std::function<bool(T)>> conditions_;
};

template <class T>
class Observable {
 public:
  explicit Observable(T initial = T{});
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  // Moving hands the subscribers over; a moved-from holder may only be assigned or destroyed.
  Observable(Observable&&) noexcept = default;
  Observable& operator=(Observable&&) noexcept = default;

  T Value() const;
  // Notifies the subscribers when `value` differs from the current one.
  void SetValue(T value);

  Subscription Subscribe(std::function<void(T)> onValue) const;
  ObservableSource<T> TakeWhile(std::function<bool(T)> condition) const;

 private:
  using Core = detail::ObservableCore<T>;

  std::shared_ptr<Core> core_;
};

using ObservableInt = Observable<int>;

template <class T>
Subscription ObservableSource<T>::Subscribe(std::function<void(T)> onValue) const {
  auto state = std::make_shared<Subscription::State>();
  // The handler owns the state, so the subscription runs on when every handle is dropped.
  auto handler = [state, conditions = conditions_, onValue = std::move(onValue)](T value) {
    if (state->disposed) return;
    for (const auto& condition : conditions) {
      if (!condition(value)) {
        Subscription(state).Dispose();
        return;
      }
    }
    onValue(value);
  };
  const SubscriptionId id = core_->changed.Subscribe(handler);
  state->onDispose = [weak = std::weak_ptr<Core>(core_), id] {
    if (auto core = weak.lock()) core->changed.Unsubscribe(id);
  };
  handler(core_->value);
  return Subscription(state);
}

template <class T>
ObservableSource<T> ObservableSource<T>::TakeWhile(std::function<bool(T)> condition) const {
  ObservableSource out = *this;
  out.conditions_.push_back(std::move(condition));
  return out;
}

template <class T>
Observable<T>::Observable(T initial) : core_(std::make_shared<Core>()) {
  core_->value = std::move(initial);
}

template <class T>
T Observable<T>::Value() const {
  return core_->value;
}

template <class T>
void Observable<T>::SetValue(T value) {
  if (value == core_->value) return;
  core_->value = value;
  // A subscriber that sets the value again is not answered inside its own call: the new value
  // waits until everyone has seen the current one, so all subscribers see changes in order.
  if (core_->notifying) {
    core_->pending.push_back(std::move(value));
    return;
  }
  // Held for the whole round: a subscriber may destroy this holder.
  std::shared_ptr<Core> core = core_;
  core->notifying = true;
  core->changed.Raise(value);
  while (!core->pending.empty()) {
    T next = std::move(core->pending.front());
    core->pending.pop_front();
    core->changed.Raise(next);
  }
  core->notifying = false;
}

template <class T>
Subscription Observable<T>::Subscribe(std::function<void(T)> onValue) const {
  return ObservableSource<T>(core_).Subscribe(std::move(onValue));
}

template <class T>
ObservableSource<T> Observable<T>::TakeWhile(std::function<bool(T)> condition) const {
  return ObservableSource<T>(core_).TakeWhile(std::move(condition));
}

}  // namespace engine
