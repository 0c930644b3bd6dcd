// A sprite: a picture file (SVG, or PNG) and its size in world units. Its size comes from the
// file's own header (an SVG's width and height in pixels, divided by pixelsPerUnit), so sprites
// can be measured and laid out without a video device; rasterising happens only when drawn.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Gradient.h"

namespace engine {

struct Sprite {
  std::string name;  // file stem, for logs and state dumps
  std::string path;  // absolute path of the picture
  float pixelWidth = 0;
  float pixelHeight = 0;
  float pixelsPerUnit = 100;
  Vec2 pivot{0.5f, 0.5f};  // fraction of the size; (0.5, 0.5) is the centre
  // Set when the picture is only colour (see ReadSvgFill): it is drawn as this fill, with no
  // pixels made, unless it glows.
  std::shared_ptr<const Gradient> fill = nullptr;

  float width() const { return pixelWidth / pixelsPerUnit; }
  float height() const { return pixelHeight / pixelsPerUnit; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Loads a sprite's description; null (and a "SPRITE: ..." line on standard error, its reason in
// `error` when given) when the file is missing, its size cannot be read, or an SVG has more than
// kMaxPicturePoints points.
SpritePtr LoadSprite(const std::string& path, float pixelsPerUnit = 100,
                     std::string* error = nullptr);

// The most points an SVG picture may have. Rasterising one path that crosses the picture costs
// more than its points squared (a random zigzag over the title: 4000 points 0.13 s, 10 000
// points 2.2 s, 50 000 points 146 s), and drawing is on the frame, so a picture with more is
// refused when it is loaded. The game's richest picture (the English title) has under 400.
inline constexpr std::size_t kMaxPicturePoints = 4000;

}  // namespace engine
