#include "scene/BackKey.h"

#include <functional>
#include <string>

#include "collection/GachaUICtr.h"
#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/ui/BackTarget.h"
#include "engine/ui/Canvas.h"
#include "screens/CoinGetUICtr.h"
#include "screens/CommonUI.h"
#include "screens/LangManager.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"
#include "services/AndroidBackButtonHandler.h"

namespace game {
namespace {

// Keys of the exit question's texts in the language table.
const char* const kExitTitleKey = "exit_title";
const char* const kExitQuestionKey = "exit_question";
const char* const kExitYesKey = "exit_yes";
const char* const kExitNoKey = "exit_no";

// `operation` of `component`, while the component lives.
template <class T>
std::function<void()> Call(T* component, void (T::*operation)()) {
  return [target = engine::Ref<T>(component), operation] {
    if (T* t = target.get()) (t->*operation)();
  };
}

void AddBackTarget(engine::GameObject* panel, std::function<void()> onBack) {
  if (!panel || panel->GetComponent<engine::BackTarget>()) return;
  panel->AddComponent<engine::BackTarget>().onBack = std::move(onBack);
}

// The text of `key` in the device's language; `text` keeps its designed value without one.
void Translate(const LangManager* lang, const char* key, std::string& text) {
  if (!lang || !lang->IsLoaded()) return;
  const auto it = lang->_landDic.find(key);
  if (it != lang->_landDic.end()) text = it->second;
}

void BuildHandler(engine::Application& app) {
  app.Spawn("AndroidBackButtonHandler", [](engine::GameObject& o) {
    auto& handler = o.AddComponent<AndroidBackButtonHandler>();
    const LangManager* lang = LangManager::Instance();
    Translate(lang, kExitTitleKey, handler.title);
    Translate(lang, kExitQuestionKey, handler.message);
    Translate(lang, kExitYesKey, handler.yesButton);
    Translate(lang, kExitNoKey, handler.noButton);
    if (lang && lang->IsLoaded()) handler.font = lang->ChosenFont();
  });
}

// Each panel with what Back does on it. A panel busy with something the player must not lose
// (a capsule opening, a gift not yet credited) holds the key and does nothing.
void AddPanels(engine::Application& app) {
  if (UIManager* ui = app.FindComponent<UIManager>()) {
    AddBackTarget(ui->settingsUI.get(), Call(ui, &UIManager::HideSettingsUI));
    AddBackTarget(ui->characterSelectionUI.get(),
                  Call(ui, &UIManager::CloseCharacterSelectionScene));
  }
  if (GachaUICtr* machine = app.FindComponent<GachaUICtr>()) {
    AddBackTarget(&machine->gameObject(), Call(machine, &GachaUICtr::Back));
  }
  if (CoinGetUICtr* coins = app.FindComponent<CoinGetUICtr>()) {
    AddBackTarget(&coins->gameObject(), Call(coins, &CoinGetUICtr::Back));
  }
  if (RewardUIController* daily = app.FindComponent<RewardUIController>()) {
    AddBackTarget(&daily->gameObject(), Call(daily, &RewardUIController::Back));
  }
  // The title curtain, while it covers the screen (a start, a restart), holds the key.
  if (CommonUI* curtain = CommonUI::Instance()) {
    if (engine::Canvas* canvas = curtain->_canvas.get()) AddBackTarget(&canvas->gameObject(), {});
  }
}

}  // namespace

void BuildBackKey(engine::Application& app) {
  BuildHandler(app);
  AddPanels(app);
}

}  // namespace game
