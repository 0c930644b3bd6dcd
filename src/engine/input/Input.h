// Pointer (mouse or touch) and key state for one frame. Backends feed events before the frame
// runs; game code asks what happened in this frame. Positions are screen pixels with the origin
// at the top left, as the window reports them.
#pragma once

#include <set>

#include "engine/Math.h"

namespace engine {

enum class Key { Space, Escape, Enter, Other };

class Input {
 public:
  // Event feed (window backend, script runner).
  void PointerDown(Vec2 screenPos);
  void PointerUp(Vec2 screenPos);
  void PointerMove(Vec2 screenPos);
  void KeyDown(Key key);
  void KeyUp(Key key);
  // Forgets this frame's presses and releases; held state stays.
  void EndFrame();

  // The primary pointer went down / up in this frame, or is down now.
  bool IsPointerPressed() const { return pointerPressed_; }
  bool IsPointerReleased() const { return pointerReleased_; }
  bool IsPointerHeld() const { return pointerHeld_; }
  Vec2 PointerPosition() const { return pointerPos_; }
  // A tap for play: the pointer went down, or Space was pressed, in this frame.
  bool IsTapPressed() const { return pointerPressed_ || IsKeyPressed(Key::Space); }

  bool IsKeyPressed(Key key) const { return pressedKeys_.contains(key); }
  bool IsAnyKeyPressed() const { return !pressedKeys_.empty(); }
  bool IsKeyReleased(Key key) const { return releasedKeys_.contains(key); }
  bool IsKeyHeld(Key key) const { return heldKeys_.contains(key); }
  // The device's back key, which the desktop reports as Escape.
  bool IsBackReleased() const { return IsKeyReleased(Key::Escape); }

 private:
  bool pointerPressed_ = false;
  bool pointerReleased_ = false;
  bool pointerHeld_ = false;
  Vec2 pointerPos_{};
  std::set<Key> pressedKeys_;
  std::set<Key> releasedKeys_;
  std::set<Key> heldKeys_;
};

}  // namespace engine
