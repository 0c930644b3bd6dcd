#include "collection/SelectItem.h"

#include <map>

#include "collection/CharacterManager.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
namespace {

template <class Table>
std::string NameAt(const Table* table, int index) {
  if (!table || index < 0 || index >= static_cast<int>(table->Items.size())) return {};
  return table->Items[index].name;
}

bool UnlockedIn(const std::map<int, bool>& flags, int index) {
  if (index == 0) return true;
  auto it = flags.find(index);
  return it != flags.end() && it->second;
}

}  // namespace

void SelectItem::HideCover() {
  if (engine::SpriteRenderer* cover = coverSprite.get()) cover->color = {1, 1, 1, 0};
}

std::string SelectCharacter::ItemName() const {
  const CharacterManager* c = CharacterManager::Instance();
  return c ? NameAt(c->charaInfo, sequenceNumber) : std::string();
}

bool SelectCharacter::IsUnlocked() const {
  const CharacterManager* c = CharacterManager::Instance();
  return sequenceNumber == 0 || (c && UnlockedIn(c->unlockInfoChara, sequenceNumber));
}

std::string SelectParts::ItemName() const {
  const CharacterManager* c = CharacterManager::Instance();
  return c ? NameAt(c->partsInfo, sequenceNumber) : std::string();
}

bool SelectParts::IsUnlocked() const {
  const CharacterManager* c = CharacterManager::Instance();
  return sequenceNumber == 0 || (c && UnlockedIn(c->unlockInfoParts, sequenceNumber));
}

std::string SelectBlock::ItemName() const {
  const CharacterManager* c = CharacterManager::Instance();
  return c ? NameAt(c->blockInfo, sequenceNumber) : std::string();
}

bool SelectBlock::IsUnlocked() const {
  const CharacterManager* c = CharacterManager::Instance();
  return sequenceNumber == 0 || (c && UnlockedIn(c->unlockInfoBlock, sequenceNumber));
}

}  // namespace game
