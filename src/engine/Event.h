// Multicast events. Subscribers are called in subscription order; a subscriber may unsubscribe
// itself or any other during a call (removed entries are skipped and compacted afterwards), and
// subscribers added during a call are first called by the next raise.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

namespace detail {
// Ids are unique across all events, so a stale id (kept by a component of an application that is
// being torn down) can never remove a subscription of another event or a later application.
inline SubscriptionId NextSubscriptionId() {
  static SubscriptionId last = 0;
  return ++last;
}
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) {
    const SubscriptionId id = detail::NextSubscriptionId();
    entries_.push_back({id, std::move(handler)});
    return id;
  }

  // Unknown or already removed ids are ignored.
  void Unsubscribe(SubscriptionId id) {
    for (auto& e : entries_) {
      if (e.id == id) e.handler = nullptr;
    }
    if (depth_ == 0) Compact();
  }

  void Raise(Args... args) {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].handler) {
        Handler h = entries_[i].handler;  // a copy, so unsubscribing inside the call is safe
        h(args...);
      }
    }
    if (--depth_ == 0) Compact();
  }

  bool HasSubscribers() const {
    for (const auto& e : entries_)
      if (e.handler) return true;
    return false;
  }
  size_t SubscriberCount() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.handler ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    SubscriptionId id;
    Handler handler;
  };

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
  }

  std::vector<Entry> entries_;
  int depth_ = 0;
};

}  // namespace engine
