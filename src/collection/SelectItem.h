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

class SelectCharacter : public SelectItem {
 public:
  std::string ItemName() const override;
  bool IsUnlocked() const override;
};

class SelectParts : public SelectItem {
 public:
  std::string ItemName() const override;
  bool IsUnlocked() const override;
};

class SelectBlock : public SelectItem {
 public:
  std::string ItemName() const override;
  bool IsUnlocked() const override;
};

}  // namespace game
