#include "collection/SelectItem.h"

#include "collection/CharacterManager.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
void SelectItem::HideCover() {
  if (engine::SpriteRenderer* cover = coverSprite.get()) cover->color = {1, 1, 1, 0};
}

template <ItemCategory C>
std::string SelectEntry<C>::ItemName() const {
  const CharacterManager* c = CharacterManager::Instance();
  return c ? c->ItemName(C, sequenceNumber) : std::string();
}

template <ItemCategory C>
bool SelectEntry<C>::IsUnlocked() const {
  const CharacterManager* c = CharacterManager::Instance();
  return sequenceNumber == 0 || (c && c->IsUnlocked(C, sequenceNumber));
}

// The member templates are defined in this source file, so each category must be instantiated here
// for other files to link; a new category needs its own line.
template class SelectEntry<ItemCategory::Character>;
template class SelectEntry<ItemCategory::Parts>;
template class SelectEntry<ItemCategory::Block>;

}  // namespace game
