#include "engine/services/DesktopAlert.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "engine/services/PendingCalls.h"

namespace engine {

DesktopAlert::DesktopAlert(PendingCalls& calls, MessageBox box)
    : calls_(calls), box_(box ? std::move(box) : MessageBox(ShowSdlMessageBox)) {}

std::shared_ptr<Alert> DesktopAlert::Show(const std::string& title, const std::string& message,
                                          const std::string& button0, const std::string& button1) {
  if (button0.empty()) return nullptr;
  std::vector<std::string> buttons{button0};
  if (!button1.empty()) buttons.push_back(button1);
  const int pressed = box_(title, message, buttons);
  if (pressed < 0 || pressed >= static_cast<int>(buttons.size())) return nullptr;
  auto alert = std::make_shared<Alert>();
  // The service keeps the alert until its answer is out, so the caller need not hold it.
  calls_.Post([alert, pressed] { alert->onComplete.Raise(pressed); });
  return alert;
}

int ShowSdlMessageBox(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               nullptr,
                               title.c_str(),
                               message.c_str(),
                               static_cast<int>(data.size()),
                               data.data(),
                               nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "SERVICES: cannot show the alert \"%s\": %s\n", title.c_str(),
                 SDL_GetError());
    return -1;
  }
  // Closing the box counts as the last button, the one Escape picks.
  return pressed >= 0 ? pressed : static_cast<int>(buttons.size()) - 1;
}

}  // namespace engine
