// A picture, or a plain coloured rectangle, filling its object's rect. By default it also catches
// the pointer, so an image laid over a button keeps the button from being pressed.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

class Painter;

class Image final : public Component {
 public:
  // Draws into the object's screen rect with the colour's alpha multiplied by `groupAlpha` and,
  // when a Button sits on the same object, its tint. Nothing is drawn at zero alpha.
  void Draw(Painter& painter, float groupAlpha, bool groupsInteractable) const;
  // The part of `rect` the sprite covers: all of it, or with preserveAspect the largest box of
  // the sprite's proportions, placed inside `rect` at the object's pivot (centred by default).
  Rect FitSprite(Rect rect) const;

  SpritePtr sprite;  // null: a plain rectangle in `color`
  Color color = Color::White();
  bool preserveAspect = false;
  bool raycastTarget = true;
};

}  // namespace engine
