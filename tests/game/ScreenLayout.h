// The layout check's view of a screen: every shown user-interface element in screen pixels, in
// drawing order, and the rules that find overlaps, elements outside the safe area or under the
// banner, dimming layers that leave part of the screen bright, and world things covered by UI;
// every drawn text, and the rules that find texts wrapped past their box, glyphs outside it and
// type too small to read; world pictures other than the sky and the ground outside the safe area.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Math.h"
#include "engine/render/Painter.h"

namespace engine {
class Renderer;
}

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

// A text as one frame draws it: the user interface's, the world's and the overlays'.
struct DrawnLabel {
  std::string name;  // the label's path below its canvas, or what kind of text it is
  std::string text;
  engine::TextStyle style;
  engine::Rect box;  // screen pixels, y down
  int layer;         // of the user-interface element it is; -1 for the world's and overlays'
};

// Draws one frame of the game (its overlays, and any `extra` ones added) without pixels and
// returns its texts in drawing order, named after the elements of `elements` they belong to.
std::vector<DrawnLabel> DrawnLabels(engine::Application& app,
                                    const std::vector<LayoutElement>& elements,
                                    const std::function<void(engine::Renderer&)>& extra = {});

// How much larger than on the 640 x 1136 reference screen the game's screens are drawn: they
// scale to fit the safe area.
float ScreenScale(const engine::Screen& screen);

// The smallest em size a text may be drawn at, in reference pixels of the 640 x 1136 screen.
inline constexpr float kMinTextPixels = 18;

// Every text of the top layer (and every world or overlay text) that wraps to more lines than
// its box holds, whose glyphs leave its box, or that is drawn smaller than kMinTextPixels at the
// screen's scale.
std::vector<std::string> TextFaults(engine::Application& app,
                                    const std::vector<DrawnLabel>& labels);

// Every picture of the world that lies outside the safe area though it is neither the sky nor
// the ground, and the banner when it leaves the safe area.
std::vector<std::string> OutsideSafeAreaFaults(engine::Application& app);

}  // namespace game::testing
