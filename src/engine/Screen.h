// The screen the game is shown on, in pixels, and the part of it that is safe from notches and
// rounded corners (origin at the bottom left, as devices report it).
#pragma once

#include "engine/Math.h"

namespace engine {

struct Screen {
  int width = 640;
  int height = 1136;
  Rect safeArea{0, 0, 640, 1136};

  float Aspect() const { return width > 0 ? static_cast<float>(height) / width : 0; }
  friend bool operator==(const Screen&, const Screen&) = default;
};

}  // namespace engine
