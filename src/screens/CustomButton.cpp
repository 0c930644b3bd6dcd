/*
 * Moves a button's face by relative steps, so press and release must come in pairs: y 12 drops to
 * 7, then returns to 12.
 */
#include "screens/CustomButton.h"

#include "engine/ui/RectTransform.h"

namespace game {
namespace {

constexpr float kSink = 5;

}  // namespace

void CustomButton::OnPointerDown() {
  MoveFace(-kSink);
}

void CustomButton::OnPointerUp() {
  MoveFace(kSink);
}

void CustomButton::MoveFace(float dy) {
  if (engine::RectTransform* face = _rectTf.get()) {
    const engine::Vec2 p = face->anchoredPosition();
    face->SetAnchoredPosition({p.x, p.y + dy});
  }
}

}  // namespace game
