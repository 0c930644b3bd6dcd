#include "engine/SaveStore.h"

#include <cstdio>
#include <utility>

namespace engine {

template <class T>
T SaveStore::LoadAs(const std::string& key, const T& fallback) {
  const std::optional<Value> stored = Find(key);
  if (!stored) return fallback;
  if (const T* v = std::get_if<T>(&*stored)) return *v;
  std::fprintf(stderr, "SAVE: key \"%s\" holds another type than expected; using the default\n",
               key.c_str());
  return fallback;
}

int SaveStore::LoadInt(const std::string& key, int fallback) {
  return LoadAs(key, fallback);
}

bool SaveStore::LoadBool(const std::string& key, bool fallback) {
  return LoadAs(key, fallback);
}

SaveStore::DateTime SaveStore::LoadDateTime(const std::string& key, DateTime fallback) {
  return LoadAs(key, fallback);
}

SaveStore::BoolMap SaveStore::LoadMap(const std::string& key, const BoolMap& fallback) {
  return LoadAs(key, fallback);
}

std::map<std::string, SaveStore::Value> SaveStore::All() {
  std::map<std::string, Value> all = Stored();
  for (const Entry& entry : pending_) all.insert_or_assign(entry.key, entry.value);
  return all;
}

std::optional<SaveStore::Value> SaveStore::Find(const std::string& key) {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return Read(key);
}

void SaveStore::Put(const std::string& key, Value value) {
  if (batchDepth_ > 0) {
    pending_.push_back(Entry{key, std::move(value)});
    return;
  }
  std::vector<Entry> one;
  one.push_back(Entry{key, std::move(value)});
  Write(std::move(one));
}

void SaveStore::EndBatch() {
  if (--batchDepth_ > 0 || pending_.empty()) return;
  std::vector<Entry> entries;
  entries.swap(pending_);
  Write(std::move(entries));
}

std::optional<SaveStore::Value> MemorySaveStore::Read(const std::string& key) {
  // Looking up with [] would insert an int 0, and HasKey would then report an unsaved key.
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySaveStore::Write(std::vector<Entry> entries) {
  for (Entry& entry : entries)
    values_.insert_or_assign(std::move(entry.key), std::move(entry.value));
}

}  // namespace engine
