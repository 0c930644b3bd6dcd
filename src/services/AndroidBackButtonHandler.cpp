#include "services/AndroidBackButtonHandler.h"

#include "engine/Application.h"
#include "engine/Platform.h"
#include "engine/services/NativeAlert.h"
#include "engine/services/Services.h"
#include "engine/ui/BackTarget.h"

namespace game {

void AndroidBackButtonHandler::Update() {
  if (!app().input().IsBackReleased() || app().services().IsOverlayOpen()) return;
  if (engine::BackTarget* panel = engine::TopBackTarget(app())) {
    if (panel->onBack) panel->onBack();
    return;
  }
  AskToExit();
}

void AndroidBackButtonHandler::AskToExit() {
  engine::Services& services = app().services();
  services.nativeAlert().SetTextFont(font);
  std::shared_ptr<engine::Alert> alert =
      services.nativeAlert().Show(title, message, yesButton, noButton);
  if (!alert) return;
  engine::Application* application = &app();
  alert->onComplete.Subscribe([application](int button) {
    if (button != 0 || !engine::kCanCloseApp) return;
    application->services().Quit();
    application->Quit();
  });
}

}  // namespace game
