// The list is joined from the owners' own lists, so a key an owner adds is listed with it.
#include "core/SavedKeys.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "collection/CharacterManager.h"
#include "core/CoinManager.h"
#include "core/ScoreManager.h"
#include "scenery/SoundManager.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"
#include "screens/PerfectHint.h"
#include "screens/TapHint.h"
#include "services/RatingRequester.h"

namespace game {
namespace {

template <std::size_t... N>
constexpr auto Join(const SavedKey (&... lists)[N]) {
  std::array<SavedKey, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(std::begin(lists), std::end(lists), all.begin() + at), at += N), ...);
  return all;
}

constexpr auto kKeys =
    Join(ScoreManager::kSavedKeys, CoinManager::kSavedKeys, SoundManager::kSavedKeys,
         CharacterManager::kSavedKeys, GameOverUICtr::kSavedKeys, DailyRewardController::kSavedKeys,
         RatingRequester::kSavedKeys, TapHint::kSavedKeys, PerfectHint::kSavedKeys);

constexpr bool KeysAreDistinct() {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    for (std::size_t j = i + 1; j < kKeys.size(); ++j) {
      if (kKeys[i].key == kKeys[j].key) return false;
    }
  }
  return true;
}
static_assert(KeysAreDistinct(), "two owners save under one key");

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
