// The one list of everything the game saves: each key with the type of its value. Each owner
// lists the keys it saves beside its own key constants (`kSavedKeys`); this list is made of
// theirs, and lets tools (the script runner's `save`) check a key and its value's type before
// writing.
#pragma once

#include <span>
#include <string_view>

namespace game {

enum class SavedType { Int, Bool, DateTime, Map };

struct SavedKey {
  std::string_view key;
  SavedType type;
};

std::span<const SavedKey> SavedKeys();
// The entry of `key`, or null when the game saves nothing under it.
const SavedKey* FindSavedKey(std::string_view key);
// "int", "bool", "date-time", "map".
const char* SavedTypeName(SavedType type);

}  // namespace game
