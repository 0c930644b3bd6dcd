// A push button whose face sinks by 5 reference pixels while it is held down. It replaces the
// standard press and release handling; the click is delivered as for any button.
#pragma once

#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace engine {
class RectTransform;
}

namespace game {

class CustomButton : public engine::Button {
 public:
  engine::Ref<engine::RectTransform> _rectTf;  // designer-set: the face that moves

 protected:
  void OnPointerDown() override;
  void OnPointerUp() override;

 private:
  void MoveFace(float dy);
};

}  // namespace game
