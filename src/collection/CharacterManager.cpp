#include "collection/CharacterManager.h"

#include "engine/Application.h"

namespace game {

void CharacterManager::Awake() { ClaimInstance(this); }

void CharacterManager::OnDestroy() { ReleaseInstance(this); }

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
