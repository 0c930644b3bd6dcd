// A text label drawn inside its object's rect. The font size is in reference pixels and grows
// with the canvas scale and the object's scale. Labels never catch the pointer.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Painter.h"

namespace engine {

class Text final : public Component {
 public:
  // Draws through Painter::DrawText with the colour's alpha (and the outline's) multiplied by
  // `groupAlpha`; nothing for an empty text or at zero alpha.
  void Draw(Painter& painter, float groupAlpha) const;

  std::string text;
  FontPtr font;  // null: the default font
  float fontSize = 32;
  Color color = Color::White();
  TextAlign alignment = TextAlign::MiddleCenter;
  bool shrinkToFit = false;  // see TextStyle
  // The glyphs' ring (see TextStyle); it fades with the text.
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // em fraction
};

}  // namespace engine
