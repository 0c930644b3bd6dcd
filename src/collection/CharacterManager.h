// The catalogue: the item tables and the player's current choice in each category. The current
// indices are not cached: every read comes from the save store, every write goes to it at once.
#pragma once

#include "data/BlockData.h"
#include "engine/Component.h"
#include "engine/SingleInstance.h"

namespace game {

class CharacterManager : public engine::Component,
                         public engine::SingleInstance<CharacterManager> {
 public:
  static constexpr const char* CURRENT_CHARACTER_KEY = "MRLO_CURRENT_CHARACTER";
  static constexpr const char* CURRENT_PARTS_KEY = "MRLO_CURRENT_PARTS";
  static constexpr const char* CURRENT_BLOCK_KEY = "MRLO_CURRENT_BLOCK";

  int CurrentCharacterIndex() const;
  void SetCurrentCharacterIndex(int index);
  int CurrentPartsIndex() const;
  void SetCurrentPartsIndex(int index);
  int CurrentBlockIndex() const;
  void SetCurrentBlockIndex(int index);

  const BlockData* blockInfo = nullptr;  // designer-set

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
