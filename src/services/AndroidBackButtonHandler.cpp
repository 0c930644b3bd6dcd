/*
 * Polls for the back key each update and asks before quitting; a release while a services overlay
 * is open is ignored.
 */
#include "services/AndroidBackButtonHandler.h"

#include "engine/Application.h"
#include "engine/Platform.h"
#include "engine/services/NativeAlert.h"
#include "engine/services/Services.h"

namespace game {

void AndroidBackButtonHandler::Update() {
  engine::Services& services = app().services();
  if (!app().input().IsBackReleased() || services.IsOverlayOpen()) return;
  std::shared_ptr<engine::Alert> alert =
      services.nativeAlert().Show(title, message, yesButton, noButton);
  if (!alert) return;
  // The handler captures the application, not this component, so an answer given after a reload
  // does not touch a destroyed object.
  engine::Application* application = &app();
  alert->onComplete.Subscribe([application](int button) {
    if (button != 0 || !engine::kCanCloseApp) return;
    application->services().Quit();
    application->Quit();
  });
}

}  // namespace game
