#include "collection/SelectItem.h"

#include "collection/CharacterManager.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
namespace {

template <class Table>
std::string NameAt(const Table* table, int index) {
  if (!table || index < 0 || index >= static_cast<int>(table->Items.size())) return {};
  return table->Items[index].name;
}

std::string NameIn(const CharacterManager& c, ItemCategory category, int index) {
  switch (category) {
    case ItemCategory::Character:
      return NameAt(c.charaInfo, index);
    case ItemCategory::Parts:
      return NameAt(c.partsInfo, index);
    case ItemCategory::Block:
      break;
  }
  return NameAt(c.blockInfo, index);
}

}  // namespace

void SelectItem::HideCover() {
  if (engine::SpriteRenderer* cover = coverSprite.get()) cover->color = {1, 1, 1, 0};
}

template <ItemCategory C>
std::string SelectEntry<C>::ItemName() const {
  const CharacterManager* c = CharacterManager::Instance();
  return c ? NameIn(*c, C, sequenceNumber) : std::string();
}

template <ItemCategory C>
bool SelectEntry<C>::IsUnlocked() const {
  const CharacterManager* c = CharacterManager::Instance();
  return sequenceNumber == 0 || (c && c->IsUnlocked(C, sequenceNumber));
}

template class SelectEntry<ItemCategory::Character>;
template class SelectEntry<ItemCategory::Parts>;
template class SelectEntry<ItemCategory::Block>;

}  // namespace game
