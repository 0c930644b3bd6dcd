// Native alerts on the desktop: SDL's message box, shown from the main thread by Show (it blocks
// until answered, as desktop dialogs do). The answer is delivered by the next Services::Update.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/NativeAlert.h"

namespace engine {

class PendingCalls;

class DesktopAlert final : public NativeAlert {
 public:
  // Shows a box and answers the index of the pressed button, or -1 when it cannot be shown.
  using MessageBox = std::function<int(const std::string& title, const std::string& message,
                                       const std::vector<std::string>& buttons)>;

  explicit DesktopAlert(PendingCalls& calls, MessageBox box = {});

  std::shared_ptr<Alert> Show(const std::string& title, const std::string& message,
                              const std::string& button0, const std::string& button1) override;

 private:
  PendingCalls& calls_;
  MessageBox box_;
};

// SDL_ShowMessageBox with the buttons left to right; Enter picks the first, Escape or closing the
// box the last. -1 (and a "SERVICES: ..." line on standard error) when no box can be shown.
int ShowSdlMessageBox(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons);

}  // namespace engine
