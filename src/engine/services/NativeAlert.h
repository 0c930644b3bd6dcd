// The system's two-button alert. Show hands back the alert, whose onComplete tells which button
// was pressed (0 = the first); it is raised from Services::Update, on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"

namespace engine {

struct Font;

class Alert {
 public:
  Event<int> onComplete;
};

class NativeAlert {
 public:
  virtual ~NativeAlert() = default;

  // Null when the alert cannot be shown (no first button, no display). An empty `button1`
  // shows the first button alone.
  virtual std::shared_ptr<Alert> Show(const std::string& title, const std::string& message,
                                      const std::string& button0, const std::string& button1) = 0;
  // The font the texts of the alerts shown from now on need (their language's script), for a
  // stand-in that draws its alerts itself; a system's own dialog finds its fonts alone. Null: the
  // default font.
  virtual void SetTextFont(std::shared_ptr<const Font> font) { (void)font; }
};

}  // namespace engine
