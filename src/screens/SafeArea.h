// Shrinks a user-interface panel to the part of the screen the device reports as safe from
// notches and rounded corners: when it is created, and again whenever the screen changes.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class RectTransform;
}

namespace game {

class SafeArea : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> panel;  // designer-set

 protected:
  void Awake() override;
  void OnScreenChanged() override;

 private:
  void Fit();
};

}  // namespace game
