#include "collection/CharacterManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/Application.h"
#include "screens/LangManager.h"

namespace game {

namespace {

// Names are shown in the language the fixed texts were given (English without a manager).
template <class Table>
std::string NameAt(const Table* table, int index) {
  if (!table || index < 0 || index >= static_cast<int>(table->Items.size())) return {};
  const LangManager* lang = LangManager::Instance();
  return table->Items[index].name.In(lang ? lang->Column() : LangColumn::en);
}

}  // namespace

void CharacterManager::Awake() {
  ClaimInstance(this);
}

void CharacterManager::OnDestroy() {
  ReleaseInstance(this);
}

void CharacterManager::Start() {
  FillAll();
}

// Once per scene, before the first frame: at this manager's set-up, or earlier when another
// component's set-up asks what is worn.
void CharacterManager::FillAll() {
  if (filled_) return;
  filled_ = true;
  unlockInfoChara = FillUnlocks(kCharacterUnlockKey, ItemCount(ItemCategory::Character));
  unlockInfoParts = FillUnlocks(kPartsUnlockKey, ItemCount(ItemCategory::Parts));
  unlockInfoBlock = FillUnlocks(kBlockUnlockKey, ItemCount(ItemCategory::Block));
}

std::map<int, bool> CharacterManager::FillUnlocks(const char* key, int n) {
  engine::SaveStore& store = app().saveStore();
  std::map<int, bool> flags = store.LoadMap(key, {});
  // A key outside the table (a damaged row, or a table that shrank) names no item: it is left
  // out here, and the stored row keeps it until the map is next saved.
  std::string dropped;
  std::erase_if(flags, [&](const auto& flag) {
    if (flag.first >= 0 && flag.first < n) return false;
    dropped += (dropped.empty() ? "" : ", ") + std::to_string(flag.first);
    return true;
  });
  if (!dropped.empty()) {
    std::fprintf(stderr,
                 "SAVE: key \"%s\": ignored the flags of %s, outside its table of %d items\n", key,
                 dropped.c_str(), n);
  }
  // Every index of the table gets a flag; one that is missing (a table that grew, or a map with
  // gaps) is added locked. A stored flag is never touched, so a true one stays true.
  bool added = false;
  for (int i = 0; i < n; ++i) added |= flags.try_emplace(i, false).second;
  if (added) store.SaveMap(key, flags);
  return flags;
}

const std::map<int, bool>& CharacterManager::FlagsOf(ItemCategory category) const {
  switch (category) {
    case ItemCategory::Character:
      return unlockInfoChara;
    case ItemCategory::Parts:
      return unlockInfoParts;
    case ItemCategory::Block:
      break;
  }
  return unlockInfoBlock;
}

int CharacterManager::ItemCount(ItemCategory category) const {
  size_t count = 0;
  switch (category) {
    case ItemCategory::Character:
      count = charaInfo ? charaInfo->Items.size() : 0;
      break;
    case ItemCategory::Parts:
      count = partsInfo ? partsInfo->Items.size() : 0;
      break;
    case ItemCategory::Block:
      count = blockInfo ? blockInfo->Items.size() : 0;
      break;
  }
  return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

std::string CharacterManager::ItemName(ItemCategory category, int index) const {
  switch (category) {
    case ItemCategory::Character:
      return NameAt(charaInfo, index);
    case ItemCategory::Parts:
      return NameAt(partsInfo, index);
    case ItemCategory::Block:
      break;
  }
  return NameAt(blockInfo, index);
}

bool CharacterManager::IsUnlocked(ItemCategory category, int index) const {
  if (index == 0) return true;
  const std::map<int, bool>& flags = FlagsOf(category);
  const auto it = flags.find(index);
  return it != flags.end() && it->second;
}

int CharacterManager::WornIndex(ItemCategory category) {
  FillAll();
  const int index = CurrentIndex(category);
  if (index < 0 || index >= ItemCount(category)) {
    SetCurrentIndex(category, 0);
    return 0;
  }
  return IsUnlocked(category, index) ? index : 0;
}

int CharacterManager::CurrentIndex(ItemCategory category) const {
  switch (category) {
    case ItemCategory::Character:
      return CurrentCharacterIndex();
    case ItemCategory::Parts:
      return CurrentPartsIndex();
    case ItemCategory::Block:
      break;
  }
  return CurrentBlockIndex();
}

void CharacterManager::SetCurrentIndex(ItemCategory category, int index) {
  switch (category) {
    case ItemCategory::Character:
      return SetCurrentCharacterIndex(index);
    case ItemCategory::Parts:
      return SetCurrentPartsIndex(index);
    case ItemCategory::Block:
      break;
  }
  SetCurrentBlockIndex(index);
}

int CharacterManager::CurrentCharacterIndex() const {
  return app().saveStore().LoadInt(CURRENT_CHARACTER_KEY, 0);
}

void CharacterManager::SetCurrentCharacterIndex(int index) {
  app().saveStore().SaveInt(CURRENT_CHARACTER_KEY, index);
}

int CharacterManager::CurrentPartsIndex() const {
  return app().saveStore().LoadInt(CURRENT_PARTS_KEY, 0);
}

void CharacterManager::SetCurrentPartsIndex(int index) {
  app().saveStore().SaveInt(CURRENT_PARTS_KEY, index);
}

int CharacterManager::CurrentBlockIndex() const {
  return app().saveStore().LoadInt(CURRENT_BLOCK_KEY, 0);
}

void CharacterManager::SetCurrentBlockIndex(int index) {
  app().saveStore().SaveInt(CURRENT_BLOCK_KEY, index);
}

}  // namespace game
