// A text label placed in the world (a score pop-up, the words on a sign), drawn upright at its
// object's position over the world's sprites and under the user interface. Sizes are in world
// units, so it scales with the camera like the sprites around it.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Painter.h"

namespace engine {

class WorldText : public Component {
 public:
  // Drawn when its object is active and the component enabled, with some text and alpha.
  bool IsVisible() const;

  std::string text;
  FontPtr font;           // null: the default font
  float fontSize = 0.5f;  // em size, world units
  Color color = Color::White();
  Vec2 size{4, 1.5f};  // the box the text is laid out in, centred on the object
  TextAlign alignment = TextAlign::MiddleCenter;
  // The glyphs' ring (see TextStyle); it fades with the text's colour.
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // em fraction
};

}  // namespace engine
