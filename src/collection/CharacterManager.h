// The catalogue: the item tables, the player's current choice in each category and the unlocked
// flags. The current indices are not cached: every read comes from the save store, every write
// goes to it at once. Item 0 of each category always counts as unlocked, whatever its flag.
#pragma once

#include <map>

#include "collection/SelectItem.h"
#include "core/SavedKeys.h"
#include "data/BlockData.h"
#include "data/CharaData.h"
#include "engine/Component.h"
#include "engine/SingleInstance.h"
#include "engine/Template.h"

namespace game {

class CharacterManager : public engine::Component, public engine::SingleInstance<CharacterManager> {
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

  static constexpr const char* kCharacterUnlockKey = "Character_Unlock";
  static constexpr const char* kPartsUnlockKey = "Parts_Unlock";
  static constexpr const char* kBlockUnlockKey = "Block_Unlock";
  // What the catalogue saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {
      {CURRENT_CHARACTER_KEY, SavedType::Int}, {CURRENT_PARTS_KEY, SavedType::Int},
      {CURRENT_BLOCK_KEY, SavedType::Int},     {kCharacterUnlockKey, SavedType::Map},
      {kPartsUnlockKey, SavedType::Map},       {kBlockUnlockKey, SavedType::Map}};

  // Designer-set tables, and the carousel entry template of each category.
  const CharaData* charaInfo = nullptr;
  const PartsData* partsInfo = nullptr;
  const BlockData* blockInfo = nullptr;
  engine::TemplateOf<SelectCharacter> charaBase;
  engine::TemplateOf<SelectParts> partsBase;
  engine::TemplateOf<SelectBlock> blockBase;

  // Unlocked flag per item index, filled before the first frame.
  std::map<int, bool> unlockInfoChara;
  std::map<int, bool> unlockInfoParts;
  std::map<int, bool> unlockInfoBlock;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Loads a map and adds the missing indexes up to `count` as locked, saving when it grew.
  std::map<int, bool> FillUnlocks(const char* key, size_t count);
};

}  // namespace game
