/*
 * Typed loads share one template, which asks the store's virtual Read for a variant and returns
 * the fallback when the key is absent or holds another type.
 */
#include "engine/SaveStore.h"

#include <cstdio>

namespace engine {

template <class T>
T SaveStore::LoadAs(const std::string& key, const T& fallback) {
  const std::optional<Value> stored = Read(key);
  if (!stored) return fallback;
  // Matches the exact alternative without converting: a stored true loaded as int gives the
  // fallback, not 1.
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

std::optional<SaveStore::Value> MemorySaveStore::Read(const std::string& key) {
  // Looking up with [] would insert an int 0, and HasKey would then report an unsaved key.
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace engine
