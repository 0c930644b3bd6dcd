// The placement of a user-interface object inside its parent's rect, in the terms common UI
// toolkits use. Fields follow their convention: fractions and offsets with the origin at the
// BOTTOM-LEFT of the parent and y pointing UP; ScreenRect converts to screen pixels (origin top
// left, y down), the space Input reports and Painter draws in.
//
//   anchorMin, anchorMax  fractions of the parent rect; (0,0) bottom-left, (1,1) top-right.
//                         Equal anchors pin a point; different ones stretch with the parent, so a
//                         panel fits a safe area by anchors alone (sizeDelta and position 0).
//   sizeDelta             reference pixels added to the anchors' span: the size for pinned
//                         anchors, a margin (negative = inset) for stretched ones.
//   anchoredPosition      reference pixels from the anchors' reference point (the point at
//                         `pivot` inside the anchor span) to the pivot of this rect.
//   pivot                 fraction of this rect (0..1, y up) that is placed, and the centre of
//                         the object's scale.
//
// The parent rect is that of the nearest ancestor with a RectTransform, up to the canvas (the
// whole screen). Reference pixels become screen pixels through the canvas scale factor. The
// object's Transform contributes only its local scale (x, y, about the pivot, multiplied down
// the chain), so a label can be popped up by a scale tween; its position and rotation are not
// used. An object without a RectTransform takes its parent's rect.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

class RectTransform final : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 a) { anchorMin_ = a; }
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 a) { anchorMax_ = a; }
  // Both anchors at once.
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 p) { anchoredPosition_ = p; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s) { sizeDelta_ = s; }
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { pivot_ = p; }

  // This object's rect in screen pixels (origin top-left, y down).
  Rect ScreenRect() const;

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
};

// Where a user-interface object sits on screen: its rect in screen pixels (y down) and the
// screen pixels per reference pixel at that object (canvas scale times the vertical scales of
// the chain), which sizes its text.
struct UiPlacement {
  Rect rect;
  float pixelScale = 1;
};

// Works for any object: one without a RectTransform fills its parent's rect; one outside every
// canvas is laid out in the whole screen at scale 1.
UiPlacement PlaceUi(const GameObject& object);

}  // namespace engine
