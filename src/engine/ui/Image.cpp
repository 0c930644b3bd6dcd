/*
 * Multiplies the image's colour by the button tint and the group alpha, then fills the object's
 * placed rect or draws the sprite fitted into it.
 */
#include "engine/ui/Image.h"

#include "engine/GameObject.h"
#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Draw(Painter& painter, float groupAlpha, bool groupsInteractable) const {
  Color c = color;
  if (const Button* button = gameObject().GetComponent<Button>(); button && button->enabled()) {
    const Color tint = button->TintColor(groupsInteractable);
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  }
  c.a *= groupAlpha;
  // Tested once tint and group alpha are in, so an image faded out by either skips the layout walk
  // as well.
  if (c.a <= 0) return;
  const Rect rect = PlaceUi(gameObject()).rect;
  if (!sprite) {
    painter.FillRect(rect, c);
    return;
  }
  painter.DrawSprite(*sprite, FitSprite(rect), 0, {0.5f, 0.5f}, c, 0);
}

Rect Image::FitSprite(Rect rect) const {
  if (!preserveAspect || !sprite || sprite->pixelWidth <= 0 || sprite->pixelHeight <= 0 ||
      rect.width <= 0 || rect.height <= 0) {
    return rect;
  }
  const float spriteAspect = sprite->pixelWidth / sprite->pixelHeight;
  float w = rect.width;
  float h = rect.width / spriteAspect;
  // Full width is tried first and height decides if that is too tall: a 2:1 sprite in a 100 x 40
  // rect starts as 100 x 50 and ends as 80 x 40.
  if (h > rect.height) {
    h = rect.height;
    w = rect.height * spriteAspect;
  }
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  const Vec2 pivot = rt ? rt->pivot() : Vec2{0.5f, 0.5f};
  // The pivot is y up; on screen the spare height above the picture is (1 - pivot.y) of it.
  return {rect.x + (rect.width - w) * pivot.x, rect.y + (rect.height - h) * (1 - pivot.y), w, h};
}

}  // namespace engine
