// Reading a colour off a gradient.
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

Color Gradient::At(float t) const {
  if (stops.empty()) return Color::Clear();
  if (!(t > stops.front().at)) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    const GradientStop& below = stops[i];
    if (t >= below.at) continue;
    const GradientStop& above = stops[i - 1];
    return Lerp(above.color, below.color, (t - above.at) / (below.at - above.at));
  }
  return stops.back().color;
}

bool Gradient::IsOpaque() const {
  return !stops.empty() && std::all_of(stops.begin(), stops.end(),
                                       [](const GradientStop& s) { return s.color.a >= 1; });
}

}  // namespace engine
