// Counts the points an SVG document's shapes are made of, without parsing it fully, so that a
// picture too costly to rasterise (the rasteriser's work grows faster than its points) can be
// refused before any of that work is done.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The points of every path ("d") and polyline or polygon ("points") in `doc`, one per two
// numbers (a coordinate pair), and four for each basic shape (rect, circle, ellipse, line).
std::size_t CountSvgPoints(std::string_view doc);

}  // namespace engine
