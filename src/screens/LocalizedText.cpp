/*
 * Copies a text and the chosen font from the language manager to the label on the same object, at
 * start and whenever Apply() is called.
 */
#include "screens/LocalizedText.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "screens/LangManager.h"

namespace game {

void LocalizedText::Start() {
  Apply();
}

void LocalizedText::Apply() {
  LangManager* lang = LangManager::Instance();
  engine::Text* label = gameObject().GetComponent<engine::Text>();
  if (!lang || !label || !lang->IsLoaded()) return;
  auto it = lang->_landDic.find(key);
  // Text and font change together or not at all.
  if (it == lang->_landDic.end()) return;
  label->text = it->second;
  label->font = lang->ChosenFont();
}

}  // namespace game
