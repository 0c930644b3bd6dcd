// A bounded map that forgets its least recently used entry when a new one would not fit. The
// caches of textures made from sprites and from text keep their entries in one; an entry it lets
// go of is handed to a release function first (to free what it holds outside the cache).
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <utility>

namespace engine {

template <class Key, class Value>
class LruCache {
 public:
  using Release = std::function<void(Value&)>;

  // `capacity` entries at the most (at least one); `release` is called on every entry the cache
  // lets go of, evicted or left at its destruction.
  LruCache(std::size_t capacity, Release release);
  ~LruCache();
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  // The value kept for `key`, now the most recently used; null when there is none.
  Value* Find(const Key& key);
  // Keeps `value` for `key` as the most recently used, first evicting the least recently used
  // entry when the cache is full. A value already kept for `key` is released and replaced.
  Value& Insert(const Key& key, Value value);
  std::size_t size() const { return order_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  using Order = std::list<std::pair<Key, Value>>;  // most recently used first

  std::size_t capacity_;
  Release release_;
  Order order_;
  std::map<Key, typename Order::iterator> index_;
};

template <class Key, class Value>
LruCache<Key, Value>::LruCache(std::size_t capacity, Release release)
    : capacity_(capacity > 0 ? capacity : 1), release_(std::move(release)) {}

template <class Key, class Value>
LruCache<Key, Value>::~LruCache() {
  if (release_)
    for (auto& [key, value] : order_) release_(value);
}

template <class Key, class Value>
Value* LruCache<Key, Value>::Find(const Key& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  return &it->second->second;
}

template <class Key, class Value>
Value& LruCache<Key, Value>::Insert(const Key& key, Value value) {
  if (Value* kept = Find(key)) {
    if (release_) release_(*kept);
    *kept = std::move(value);
    return *kept;
  }
  if (order_.size() >= capacity_) {
    auto& oldest = order_.back();
    if (release_) release_(oldest.second);
    index_.erase(oldest.first);
    order_.pop_back();
  }
  order_.emplace_front(key, std::move(value));
  index_.emplace(key, order_.begin());
  return order_.front().second;
}

}  // namespace engine
