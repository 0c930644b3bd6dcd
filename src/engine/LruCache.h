// A bounded map that forgets its least recently used entry when a new one would not fit. The
// caches of textures made from sprites and from text keep their entries in one; an entry it lets
// go of is handed to a release function first (to free what it holds outside the cache). Besides
// a number of entries, a cache may be held to a total weight (the bytes its pictures hold), as a
// weigh function counts each value when it is inserted.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <utility>

namespace engine {

template <class Key, class Value>
class LruCache {
 public:
  using Release = std::function<void(Value&)>;
  using Weigh = std::function<std::size_t(const Value&)>;

  // `capacity` entries at the most (at least one); `release` is called on every entry the cache
  // lets go of, evicted or left at its destruction.
  LruCache(std::size_t capacity, Release release);
  // As above, and the entries' weights (as `weigh` gives them) add up to `maxWeight` at the
  // most; one value heavier than that alone is still kept, alone.
  LruCache(std::size_t capacity, Release release, Weigh weigh, std::size_t maxWeight);
  ~LruCache();
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // The value kept for `key`, now the most recently used; null when there is none. A value is
  // weighed when inserted: what a caller changes in it through this pointer is not counted.
  Value* Find(const Key& key);
  // Keeps `value` for `key` as the most recently used, first evicting the least recently used
  // entries until it fits. A value already kept for `key` is released and replaced.
  Value& Insert(const Key& key, Value value);
  std::size_t size() const { return order_.size(); }
  std::size_t capacity() const { return capacity_; }
  std::size_t weight() const { return weight_; }
  std::size_t maxWeight() const { return maxWeight_; }
  // A new budget, kept from the next insert on.
  void SetMaxWeight(std::size_t maxWeight) { maxWeight_ = maxWeight; }

 private:
  struct Entry {
    Key key;
    Value value;
    std::size_t weight;
  };
  using Order = std::list<Entry>;  // most recently used first

  void EvictOldest();

  std::size_t capacity_;
  Release release_;
  Weigh weigh_;
  std::size_t maxWeight_ = std::numeric_limits<std::size_t>::max();
  std::size_t weight_ = 0;
  Order order_;
  std::map<Key, typename Order::iterator> index_;
};

template <class Key, class Value>
LruCache<Key, Value>::LruCache(std::size_t capacity, Release release)
    : capacity_(capacity > 0 ? capacity : 1), release_(std::move(release)) {}

template <class Key, class Value>
LruCache<Key, Value>::LruCache(std::size_t capacity, Release release, Weigh weigh,
                               std::size_t maxWeight)
    : capacity_(capacity > 0 ? capacity : 1),
      release_(std::move(release)),
      weigh_(std::move(weigh)),
      maxWeight_(maxWeight) {}

template <class Key, class Value>
LruCache<Key, Value>::~LruCache() {
  if (release_)
    for (Entry& e : order_) release_(e.value);
}

template <class Key, class Value>
Value* LruCache<Key, Value>::Find(const Key& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  return &it->second->value;
}

template <class Key, class Value>
void LruCache<Key, Value>::EvictOldest() {
  Entry& oldest = order_.back();
  if (release_) release_(oldest.value);
  weight_ -= oldest.weight;
  index_.erase(oldest.key);
  order_.pop_back();
}

template <class Key, class Value>
Value& LruCache<Key, Value>::Insert(const Key& key, Value value) {
  const std::size_t weight = weigh_ ? weigh_(value) : 0;
  if (const auto it = index_.find(key); it != index_.end()) {
    // The old value goes first, so that the new one is weighed against the others alone.
    if (release_) release_(it->second->value);
    weight_ -= it->second->weight;
    order_.erase(it->second);
    index_.erase(it);
  }
  while (!order_.empty() && (order_.size() >= capacity_ || weight_ + weight > maxWeight_)) {
    EvictOldest();
  }
  order_.push_front({key, std::move(value), weight});
  index_.emplace(key, order_.begin());
  weight_ += weight;
  return order_.front().value;
}

}  // namespace engine
