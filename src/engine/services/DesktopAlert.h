// Native alerts on the desktop: drawn in the game as an overlay card, in the font of the game's
// language, answered by its buttons or the back key (the last button). A system message box would
// run a loop of its own until answered, holding the game's frames and with them a request to
// quit (SIGTERM, the window's close); a caller may still hand one in, which Show then blocks on.
// The answer is delivered by a Services::Update.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/NativeAlert.h"
#include "engine/services/ServiceOverlay.h"

namespace engine {

class Application;
class Input;
class PendingCalls;

class DesktopAlert final : public NativeAlert {
 public:
  // Shows a box and answers the index of the pressed button, or -1 when it cannot be shown (the
  // card is drawn then).
  using MessageBox = std::function<int(const std::string& title, const std::string& message,
                                       const std::vector<std::string>& buttons)>;

  explicit DesktopAlert(PendingCalls& calls, MessageBox box = {});

  std::shared_ptr<Alert> Show(const std::string& title, const std::string& message,
                              const std::string& button0, const std::string& button1) override;
  void SetTextFont(FontPtr font) override { font_ = std::move(font); }

  // The in-game card, while one is open.
  bool IsOpen() const { return card_ != nullptr; }
  // Its buttons and the back key; true when this frame's input answered it.
  bool Update(Application& app, bool takesInput);
  void Draw(Painter& painter) const;

 private:
  struct Card {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::shared_ptr<Alert> alert;
    // Shown in answer to a back key released this frame (the exit question): that release
    // does not answer it too.
    bool openedByBack = false;
  };
  // Where the card's buttons lie: one centred, or two side by side.
  std::vector<Rect> ButtonRects(const OverlayLayout& layout) const;

  PendingCalls& calls_;
  MessageBox box_;  // may be empty: no system box
  FontPtr font_;
  std::unique_ptr<Card> card_;
  OverlayPointer pointer_;
  const Input* input_ = nullptr;  // the application's, known from the first Update
};

}  // namespace engine
