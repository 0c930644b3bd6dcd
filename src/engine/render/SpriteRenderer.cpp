// Sprite placement in world space and the renderer's material properties.
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

std::atomic<std::uint64_t> gNextCreationOrder{0};

}  // namespace

SpriteRenderer::SpriteRenderer() : creationOrder_(gNextCreationOrder++) {}

void SpriteRenderer::SetFloat(const std::string& name, float value) {
  floats_[name] = value;
}

float SpriteRenderer::GetFloat(const std::string& name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

SpritePlacement SpriteRenderer::placement() const {
  const Transform& t = transform();
  const Vec3 position = t.position();
  const Vec3 euler = t.eulerAngles();
  const Vec3 scale = t.lossyScale();
  SpritePlacement p;
  p.origin = position.xy();
  p.degrees = euler.z;
  if (!sprite) return p;
  // Turning about y shows the picture edge-on, then from behind (mirrored); likewise about x.
  const float sx = scale.x * std::cos(euler.y * kDegToRad);
  const float sy = scale.y * std::cos(euler.x * kDegToRad);
  p.width = sprite->width() * std::abs(sx);
  p.height = sprite->height() * std::abs(sy);
  p.mirrorX = flipX != (sx < 0);
  p.mirrorY = sy < 0;
  // Mirroring keeps the pivot in place, so the picture extends to the other side of it.
  p.pivot = {p.mirrorX ? 1 - sprite->pivot.x : sprite->pivot.x,
             p.mirrorY ? 1 - sprite->pivot.y : sprite->pivot.y};
  return p;
}

Rect SpriteRenderer::bounds() const {
  const SpritePlacement p = placement();
  const float left = -p.pivot.x * p.width;
  const float bottom = -p.pivot.y * p.height;
  const Vec2 corners[] = {{left, bottom},
                          {left + p.width, bottom},
                          {left, bottom + p.height},
                          {left + p.width, bottom + p.height}};
  Vec2 lo = p.origin + RotateZ(corners[0], p.degrees);
  Vec2 hi = lo;
  for (const Vec2& c : corners) {
    const Vec2 w = p.origin + RotateZ(c, p.degrees);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool SpriteRenderer::IsVisible() const {
  return sprite && enabled() && gameObject().IsActiveInHierarchy();
}

}  // namespace engine
