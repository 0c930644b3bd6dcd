/*
 * Holds one fixed table of the save keys with the type each is stored as, and offers it whole or
 * by single lookup.
 */
#include "core/SavedKeys.h"

#include <algorithm>
#include <array>

namespace game {
namespace {

// A key's text and type must agree with the code that saves it; the order does not matter to the
// lookup.
constexpr std::array kKeys{
    SavedKey{"HIGHSCORE", SavedType::Int},
    SavedKey{"MRLO_COINS", SavedType::Int},
    SavedKey{"MusicPreference", SavedType::Int},
    SavedKey{"SoundPreference", SavedType::Int},
    SavedKey{"MRLO_CURRENT_CHARACTER", SavedType::Int},
    SavedKey{"MRLO_CURRENT_PARTS", SavedType::Int},
    SavedKey{"MRLO_CURRENT_BLOCK", SavedType::Int},
    SavedKey{"Character_Unlock", SavedType::Map},
    SavedKey{"Parts_Unlock", SavedType::Map},
    SavedKey{"Block_Unlock", SavedType::Map},
    SavedKey{"BeginnerCoin", SavedType::Bool},
    SavedKey{"MRLO_NEXT_DAILY_REWARD_TIME", SavedType::DateTime},
    SavedKey{"MRLO_INSTALL_TIMESTAMP", SavedType::DateTime},
    SavedKey{"MRLO_GAMES_PLAYED", SavedType::Int},
    SavedKey{"MRLO_LAST_REQUEST_GAMES_PLAYED", SavedType::Int},
    SavedKey{"MRLO_LAST_REQUEST_TIME", SavedType::DateTime},
};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const SavedKey> SavedKeys() {
  return kKeys;
}

// Compares the exact text, case included: "MRLO_COINS" finds an Int entry, "mrlo_coins" gives
// null. The pointer leads into the table and is not the caller's to free.
const SavedKey* FindSavedKey(std::string_view key) {
  auto it =
      std::find_if(kKeys.begin(), kKeys.end(), [key](const SavedKey& k) { return k.key == key; });
  return it == kKeys.end() ? nullptr : &*it;
}

const char* SavedTypeName(SavedType type) {
  switch (type) {
    case SavedType::Int:
      return "int";
    case SavedType::Bool:
      return "bool";
    case SavedType::DateTime:
      return "date-time";
    case SavedType::Map:
      return "map";
  }
  return "unknown";
}

}  // namespace game
