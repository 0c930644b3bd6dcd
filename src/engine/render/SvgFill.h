// Recognises an SVG picture that is only colour: one rectangle over the whole picture, filled
// with a solid colour or a vertical linear gradient. Such a picture is drawn as a fill, which
// costs no pixels to keep and nothing to rasterise, however large it is drawn.
#pragma once

#include <optional>
#include <string_view>

#include "engine/render/Gradient.h"

namespace engine {

// The colour of `doc` from its top to its bottom, when `doc` is nothing but a rectangle covering
// its view box (no stroke, corners, transforms or styles) filled with a hex colour or with a
// linearGradient whose x1 equals x2; null for anything else, which is then drawn as a picture.
std::optional<Gradient> ReadSvgFill(std::string_view doc);

}  // namespace engine
