#include "screens/ExitQuestionTexts.h"

#include "engine/GameObject.h"
#include "screens/LangManager.h"
#include "services/AndroidBackButtonHandler.h"

namespace game {
namespace {

void Translate(const LangManager& lang, const std::string& key, std::string& text) {
  const auto it = lang._landDic.find(key);
  if (it != lang._landDic.end()) text = it->second;
}

}  // namespace

void ExitQuestionTexts::Start() {
  const LangManager* lang = LangManager::Instance();
  auto* handler = gameObject().GetComponent<AndroidBackButtonHandler>();
  if (!lang || !lang->IsLoaded() || !handler) return;
  Translate(*lang, titleKey, handler->title);
  Translate(*lang, messageKey, handler->message);
  Translate(*lang, yesKey, handler->yesButton);
  Translate(*lang, noKey, handler->noButton);
  handler->font = lang->ChosenFont();
}

}  // namespace game
