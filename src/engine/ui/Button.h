// A push button. The event system (UiSystem) presses it when the pointer goes down on it and
// clicks it when the pointer is released still over it; the script runner clicks it directly by
// the name of the operation it is bound to. A derived button may replace the press and release
// handlers (a face that sinks while held); pressing, releasing and clicking work the same.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/input/Input.h"

namespace engine {

class UiSystem;

class Button : public Component {
 public:
  // Raises onClick if the button is clickable, as a pointer click would (without the press and
  // release handlers).
  void Click();
  // Active in the hierarchy, enabled, interactable, on an enabled canvas (if any), and every
  // enabled canvas group on it and above is interactable and blocks raycasts. Alpha does not
  // matter: a faded-out button can still be pressed.
  bool IsClickable() const;
  // The pointer went down on this button and has not been released yet.
  bool IsPressed() const { return pressed_; }
  // Colour multiplied into the Image on this object: the press tint of the standard handlers,
  // or disabledColor when the button or a group above it is not interactable.
  Color TintColor(bool groupsInteractable) const;

  Event<> onClick;
  bool interactable = true;
  // The name of the operation the button is bound to ("StartGame", "Btn_DailyReward").
  std::string operation;
  // Keys that click the button as a tap on it would, while it is clickable and uncovered.
  std::vector<Key> keys;
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

 protected:
  // Press and release handlers. The standard ones tint the image with pressedColor while held;
  // an override replaces that (call the base to keep it).
  virtual void OnPointerDown();
  virtual void OnPointerUp();

 private:
  friend class UiSystem;

  void BeginPress();
  void EndPress();

  bool pressed_ = false;
  Color pressTint_ = Color::White();
};

}  // namespace engine
