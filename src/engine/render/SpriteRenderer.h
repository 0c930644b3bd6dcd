// Draws a sprite at its object's transform in world space, tinted, optionally mirrored, with a
// per-renderer material of named float properties (the glow, "_Glow", 0..3, brightens it).
// Renderers draw in order of sortingOrder, then of creation; z plays no part in the order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

// Where a sprite lies in the world: its unrotated box about `origin`, then turned by `degrees`
// (counter-clockwise, world y up) about `origin`.
struct SpritePlacement {
  Vec2 origin;      // the sprite's pivot in world space
  float width = 0;  // world units, never negative
  float height = 0;
  Vec2 pivot{0.5f, 0.5f};  // fraction of the box from its bottom-left corner, after mirroring
  float degrees = 0;
  bool mirrorX = false;  // the picture is drawn mirrored (flipX, a negative scale, a half turn)
  bool mirrorY = false;
};

class SpriteRenderer : public Component {
 public:
  SpriteRenderer();

  // Property of the material instance; 0 when never set.
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;

  // World placement from the sprite size and pivot, the transform's position, z rotation and
  // lossy scale; a rotation about x or y squashes the picture by its cosine (a coin spinning).
  SpritePlacement placement() const;
  // World-space axis-aligned bounds of the placed picture; empty at the position without sprite.
  Rect bounds() const;
  // Whether it is drawn: a sprite, an enabled component on an object active in the hierarchy.
  bool IsVisible() const;
  // Increases with every renderer made; breaks ties of sortingOrder.
  std::uint64_t creationOrder() const { return creationOrder_; }

  SpritePtr sprite;
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  // While out of the camera's view, its picture is still made ready at the size it would be
  // drawn, so that coming into view (a board swinging in) costs no more than any other frame.
  bool readyOutOfView = false;

  static constexpr const char* kGlow = "_Glow";

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::uint64_t creationOrder_;
};

}  // namespace engine
