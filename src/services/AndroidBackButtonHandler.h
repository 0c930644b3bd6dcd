// Answers the device's back key (Escape on the desktop) with the native two-button alert, and
// quits when the player confirms. Each release of the key opens a new alert.
#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

class AndroidBackButtonHandler : public engine::Component {
 public:
  std::string title = "Exit Game";
  std::string message = "Are you sure you want to exit?";
  std::string yesButton = "Yes";
  std::string noButton = "No";

 protected:
  void Update() override;
};

}  // namespace game
