#include "collection/CharacterManager.h"

#include <climits>

#include "engine/Application.h"

namespace game {

void CharacterManager::Awake() {
  ClaimInstance(this);
}

void CharacterManager::OnDestroy() {
  ReleaseInstance(this);
}

void CharacterManager::Start() {
  unlockInfoChara = FillUnlocks(kCharacterUnlockKey, charaInfo ? charaInfo->Items.size() : 0);
  unlockInfoParts = FillUnlocks(kPartsUnlockKey, partsInfo ? partsInfo->Items.size() : 0);
  unlockInfoBlock = FillUnlocks(kBlockUnlockKey, blockInfo ? blockInfo->Items.size() : 0);
}

std::map<int, bool> CharacterManager::FillUnlocks(const char* key, size_t count) {
  engine::SaveStore& store = app().saveStore();
  std::map<int, bool> flags = store.LoadMap(key, {});
  // Every index of the table gets a flag; one that is missing (a table that grew, or a map with
  // gaps) is added locked. A stored flag is never touched, so a true one stays true wherever it
  // sits, and a table that shrank keeps the extra flags.
  bool added = false;
  for (size_t i = 0; i < count && i <= static_cast<size_t>(INT_MAX); ++i) {
    added |= flags.try_emplace(static_cast<int>(i), false).second;
  }
  if (added) store.SaveMap(key, flags);
  return flags;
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
