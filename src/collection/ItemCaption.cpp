#include "collection/ItemCaption.h"

#include "collection/SelectItem.h"
#include "data/LangData.h"
#include "engine/ui/Text.h"
#include "screens/LangManager.h"

namespace game {
namespace {

// The row `key` in the device's language; null without a manager or without the row (the
// caller then shows the name alone).
const std::string* Wording(const char* key) {
  const LangManager* lang = LangManager::Instance();
  if (!lang) return nullptr;
  const auto it = lang->_landDic.find(key);
  return it == lang->_landDic.end() ? nullptr : &it->second;
}

}  // namespace

std::string EntryCaption(const SelectItem& entry) {
  if (entry.IsUnlocked()) return entry.ItemName();
  const std::string* locked = Wording(kLockedNameKey);
  return locked ? *locked : std::string();
}

std::string PrizeCaption(const std::string& itemName, bool newItem) {
  const std::string* wording = newItem ? Wording(kNewPrizeKey) : nullptr;
  if (!wording) return itemName;
  return FillWording(*wording, itemName).value_or(*wording);
}

void WriteCaption(engine::Text& label, const std::string& text) {
  label.text = text;
  if (const LangManager* lang = LangManager::Instance(); lang && lang->ChosenFont()) {
    label.font = lang->ChosenFont();
  }
}

}  // namespace game
