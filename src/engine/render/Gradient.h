// Colour that changes from the top of a box to its bottom and not across it: what a picture that
// is only colour (a sky, a soft edge) is drawn as, a fill instead of pixels. One stop is a solid
// colour.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

struct GradientStop {
  float at = 0;  // fraction of the box's height from its top, 0..1
  Color color;   // straight (not premultiplied) alpha
};

struct Gradient {
  std::vector<GradientStop> stops;  // at least one, in order of `at`

  // The colour at `t` (0 the top, 1 the bottom): the stops' colours mixed linearly between
  // them, the first above the first stop and the last below the last.
  Color At(float t) const;
  // Whether every colour is opaque.
  bool IsOpaque() const;
};

}  // namespace engine
