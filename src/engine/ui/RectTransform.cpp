#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// One level of the layout, y up. `layout` is the rect before this object's scale, in its
// parent's frame; screen x = offset.x + scale.x * local x (likewise y).
struct Frame {
  Rect layout;
  Vec2 scale{1, 1};
  Vec2 offset{};
  float canvasScale = 1;
};

Frame ScreenFrame(const Screen& screen, float canvasScale) {
  return {Rect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)},
          {1, 1},
          {},
          canvasScale};
}

Frame FrameOf(const GameObject& o) {
  const Screen& screen = o.app().screen();
  if (const Canvas* canvas = o.GetComponent<Canvas>()) {
    return ScreenFrame(screen, canvas->ScaleFactor());
  }
  Frame frame = o.parent() ? FrameOf(*o.parent()) : ScreenFrame(screen, 1);
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt) return frame;

  const Rect& p = frame.layout;
  const float s = frame.canvasScale;
  const Vec2 aMin{p.x + rt->anchorMin().x * p.width, p.y + rt->anchorMin().y * p.height};
  const Vec2 aMax{p.x + rt->anchorMax().x * p.width, p.y + rt->anchorMax().y * p.height};
  const Vec2 pivot = rt->pivot();
  const Vec2 size{aMax.x - aMin.x + rt->sizeDelta().x * s, aMax.y - aMin.y + rt->sizeDelta().y * s};
  const Vec2 pivotAt{Lerp(aMin.x, aMax.x, pivot.x) + rt->anchoredPosition().x * s,
                     Lerp(aMin.y, aMax.y, pivot.y) + rt->anchoredPosition().y * s};

  // Scaling about the pivot: q -> pivotAt + (q - pivotAt) * k, then the parent's mapping.
  const Vec3 k = o.transform().localScale();
  Frame out;
  out.layout = {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
  out.scale = {frame.scale.x * k.x, frame.scale.y * k.y};
  out.offset = {frame.offset.x + frame.scale.x * pivotAt.x * (1 - k.x),
                frame.offset.y + frame.scale.y * pivotAt.y * (1 - k.y)};
  out.canvasScale = s;
  return out;
}

}  // namespace

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
}

Rect RectTransform::ScreenRect() const {
  return PlaceUi(gameObject()).rect;
}

UiPlacement PlaceUi(const GameObject& object) {
  const Frame f = FrameOf(object);
  const float x0 = f.offset.x + f.scale.x * f.layout.x;
  const float x1 = f.offset.x + f.scale.x * (f.layout.x + f.layout.width);
  const float y0 = f.offset.y + f.scale.y * f.layout.y;
  const float y1 = f.offset.y + f.scale.y * (f.layout.y + f.layout.height);
  // A negative scale mirrors the rect; it stays a rect with a positive size.
  const float left = std::min(x0, x1);
  const float bottom = std::min(y0, y1);
  const float top = std::max(y0, y1);
  const float screenHeight = static_cast<float>(object.app().screen().height);
  return {Rect{left, screenHeight - top, std::abs(x1 - x0), top - bottom},
          f.canvasScale * std::abs(f.scale.y)};
}

}  // namespace engine
