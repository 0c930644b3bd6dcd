// The catalogue: the item tables, the player's current choice in each category and the unlocked
// flags. The current indices are not cached: every read comes from the save store, every write
// goes to it at once. Item 0 of each category always counts as unlocked, whatever its flag.
// After start-up each map holds exactly the indexes of its table, so whatever saves a map whole
// writes only real items.
#pragma once

#include <map>
#include <string>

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
  int CurrentIndex(ItemCategory category) const;
  void SetCurrentIndex(ItemCategory category, int index);

  // The number of items in a category's table (0 without a table).
  int ItemCount(ItemCategory category) const;
  // The name of item `index` of a category in the device's language; empty for an index outside
  // its table.
  std::string ItemName(ItemCategory category, int index) const;
  // Whether the player owns item `index` now: item 0 always, another by its flag.
  bool IsUnlocked(ItemCategory category, int index) const;
  // The item the player wears in a category: the current index when it names an owned item,
  // otherwise item 0. An index outside the table is reset to 0 and saved; a locked one (an older
  // build's or a damaged row's) stays stored, so nothing the player had is overwritten.
  int WornIndex(ItemCategory category);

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
  void FillAll();
  // Loads a map, keeps only the indexes 0 to n - 1 and adds the missing ones as locked, saving
  // when it grew.
  std::map<int, bool> FillUnlocks(const char* key, int n);
  const std::map<int, bool>& FlagsOf(ItemCategory category) const;

  bool filled_ = false;
};

}  // namespace game
