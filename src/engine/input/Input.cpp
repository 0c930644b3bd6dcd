/*
 * Turns pointer and key events into held state that lasts and press and release marks that stand
 * until EndFrame clears them, so EndFrame must run after the frame's queries or a press would
 * count again.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::PointerDown(Vec2 screenPos) {
  pointerPos_ = screenPos;
  pointerPressed_ = true;
  pointerHeld_ = true;
}

void Input::PointerUp(Vec2 screenPos) {
  pointerPos_ = screenPos;
  pointerReleased_ = true;
  pointerHeld_ = false;
}

void Input::PointerMove(Vec2 screenPos) {
  pointerPos_ = screenPos;
}

void Input::KeyDown(Key key) {
  if (!heldKeys_.contains(key)) pressedKeys_.insert(key);  // key repeat is not a new press
  heldKeys_.insert(key);
}

void Input::KeyUp(Key key) {
  releasedKeys_.insert(key);
  heldKeys_.erase(key);
}

void Input::EndFrame() {
  pointerPressed_ = false;
  pointerReleased_ = false;
  pressedKeys_.clear();
  releasedKeys_.clear();
}

}  // namespace engine
