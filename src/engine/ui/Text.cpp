/*
 * Draws the label in its placed rect, with the font size turned into screen pixels by the
 * placement's scale.
 */
#include "engine/ui/Text.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::Draw(Painter& painter, float groupAlpha) const {
  Color c = color;
  c.a *= groupAlpha;
  if (text.empty() || c.a <= 0) return;
  const UiPlacement place = PlaceUi(gameObject());
  Color ring = outlineColor;
  // c.a already holds the group alpha, so the ring fades with the groups too.
  ring.a *= c.a;
  painter.DrawText(
      text,
      TextStyle{font, fontSize * place.pixelScale, c, alignment, shrinkToFit, ring, outlineWidth},
      place.rect);
}

}  // namespace engine
