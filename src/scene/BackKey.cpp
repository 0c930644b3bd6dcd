#include "scene/BackKey.h"

#include <functional>

#include "collection/GachaUICtr.h"
#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/ui/BackTarget.h"
#include "engine/ui/Canvas.h"
#include "screens/CoinGetUICtr.h"
#include "screens/CommonUI.h"
#include "screens/ExitQuestionTexts.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"
#include "services/AndroidBackButtonHandler.h"

namespace game {
namespace {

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

void BuildHandler(engine::Application& app) {
  app.Spawn("AndroidBackButtonHandler", [](engine::GameObject& o) {
    o.AddComponent<AndroidBackButtonHandler>();
    o.AddComponent<ExitQuestionTexts>();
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
  // The title curtain, while it covers the screen (a start, a restart), holds the key. A reload
  // brings a second curtain that removes itself as it wakes; the first keeps its target.
  for (CommonUI* curtain : app.FindComponents<CommonUI>()) {
    if (engine::Canvas* canvas = curtain->_canvas.get()) AddBackTarget(&canvas->gameObject(), {});
  }
}

}  // namespace

void BuildBackKey(engine::Application& app) {
  BuildHandler(app);
  AddPanels(app);
}

}  // namespace game
