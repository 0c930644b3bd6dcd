// One entry of the selection carousel: the item at `sequenceNumber` in its category's table,
// its name, and whether the player may choose it. Index 0 is always unlocked.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class SelectItem : public engine::Component {
 public:
  virtual std::string ItemName() const = 0;
  virtual bool IsUnlocked() const = 0;

  int sequenceNumber = 0;
  // Designer-set: drawn over the entry while its item is locked; made fully transparent for an
  // unlocked item (HideCover).
  engine::Ref<engine::SpriteRenderer> coverSprite;

  // The cover becomes white with alpha 0.
  void HideCover();
};

// The catalogue's categories, each with its table and unlocked flags in CharacterManager.
enum class ItemCategory { Character, Parts, Block };

// An entry of one category: its name and flag are those of its index in that category.
template <ItemCategory C>
class SelectEntry : public SelectItem {
 public:
  std::string ItemName() const override;
  bool IsUnlocked() const override;
};

class SelectCharacter : public SelectEntry<ItemCategory::Character> {};
class SelectParts : public SelectEntry<ItemCategory::Parts> {};
class SelectBlock : public SelectEntry<ItemCategory::Block> {};

}  // namespace game
