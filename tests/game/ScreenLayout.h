// The layout check's view of a screen: every shown user-interface element in screen pixels, in
// drawing order, and the rules that find overlaps, elements outside the safe area or under the
// banner, dimming layers that leave part of the screen bright, and world things covered by UI.
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Math.h"

namespace game::testing {

// A shown element: a button (its face, caption and badge are its children), a text, a picture,
// or a layer that fills the screen (a translucent dimming layer or an opaque cover).
struct LayoutElement {
  enum class Kind { Button, Text, Picture, Dimming, Cover };
  Kind kind;
  std::string name;   // the object's path below its canvas
  engine::Rect rect;  // screen pixels, y down
  // The object that holds the element for the overlap rules: its own object, or for a backdrop
  // stretched over its parent, that parent.
  const engine::GameObject* holder;
  // Elements of one layer are seen together; a dimming layer, an opaque cover or a camera that
  // clears the screen starts a new layer over everything drawn before it.
  int layer;
};

// A thing in the world the player must see, as the quadrilateral it covers on screen.
struct WorldMark {
  std::string name;
  engine::Vec2 corners[4];
};

// The shown elements of every active canvas, in drawing order.
std::vector<LayoutElement> ShownElements(engine::Application& app);

// The corners of a world rect (centre and size in the object's local space) on the screen.
WorldMark MarkOnScreen(engine::Application& app, const engine::GameObject& object,
                       engine::Vec2 localSize, const std::string& name);

// Every fault of the top layer, one line each naming both elements with their rects.
std::vector<std::string> LayoutFaults(engine::Application& app,
                                      const std::vector<LayoutElement>& elements,
                                      const std::vector<WorldMark>& marks);

}  // namespace game::testing
