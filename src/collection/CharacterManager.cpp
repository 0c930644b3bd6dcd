#include "collection/CharacterManager.h"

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
  const int n = static_cast<int>(count);
  // The stored keys are 0 to c - 1, as this fill and the capsule machine write them; a table
  // that grew gets its new items locked, a table that shrank keeps the extra flags.
  const int c = static_cast<int>(flags.size());
  if (c >= n) return flags;
  for (int i = c; i < n; ++i) flags[i] = false;
  store.SaveMap(key, flags);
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
