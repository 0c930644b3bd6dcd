/*
 * Decides whether a button may be clicked and keeps the tint it is drawn with; the standard press
 * handlers only swap that tint, and none of them raises onClick.
 */
#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::Click() {
  if (IsClickable()) onClick.Raise();
}

bool Button::IsClickable() const {
  const GameObject& o = gameObject();
  if (!o.IsActiveInHierarchy() || !enabled() || !interactable) return false;
  if (const Canvas* canvas = o.GetComponentInParent<Canvas>(); canvas && !canvas->enabled()) {
    return false;
  }
  // An object inside no group gets the defaults, both true, so it stays clickable.
  const GroupState groups = CombinedGroups(o);
  return groups.interactable && groups.blocksRaycasts;
}

Color Button::TintColor(bool groupsInteractable) const {
  return interactable && groupsInteractable ? pressTint_ : disabledColor;
}

void Button::OnPointerDown() {
  pressTint_ = pressedColor;
}

void Button::OnPointerUp() {
  pressTint_ = Color::White();
}

void Button::BeginPress() {
  // Set before the handler runs, so an override already sees IsPressed() as true.
  pressed_ = true;
  OnPointerDown();
}

void Button::EndPress() {
  pressed_ = false;
  OnPointerUp();
}

}  // namespace engine
