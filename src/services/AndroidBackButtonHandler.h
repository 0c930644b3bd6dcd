// Answers the device's back key (Escape on the desktop and in the browser). The key closes the
// panel shown on top (settings, characters, the capsule machine, the reward panels), which
// decides what one press does; only where no panel is shown does it ask, with the native
// two-button alert, whether to leave the game, and quits when the player confirms. While a
// service's overlay is open (an ad, a view, the question itself) the overlay answers the key.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/render/Painter.h"

namespace game {

class AndroidBackButtonHandler : public engine::Component {
 public:
  // Designer-set: the question's texts, and the font their language needs (null: the default).
  std::string title = "Exit Game";
  std::string message = "Are you sure you want to exit?";
  std::string yesButton = "Yes";
  std::string noButton = "No";
  engine::FontPtr font;

 protected:
  void Update() override;

 private:
  void AskToExit();
};

}  // namespace game
