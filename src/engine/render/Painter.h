// Screen-space drawing used by everything that draws (world sprites, user interface). Pixels,
// origin at the top left, y down. A video backend supplies the implementation.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

struct Font {
  std::string path;   // a .ttf or .ttc file
  int faceIndex = 0;  // face inside a .ttc collection
};
using FontPtr = std::shared_ptr<const Font>;

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextStyle {
  FontPtr font;          // null: the default font
  float pixelSize = 32;  // em size in screen pixels
  Color color = Color::White();
  TextAlign align = TextAlign::MiddleCenter;
  // When a word (or a run of text without spaces) is wider than the box, the whole text is drawn
  // smaller until it fits, instead of breaking the word.
  bool shrinkToFit = false;
  // A ring of `outlineColor` around every glyph, `outlineWidth` em wide (0: none), so the text
  // reads on any backdrop. Its alpha is drawn as given: callers fold in the text's fade.
  Color outlineColor = Color::Black();
  float outlineWidth = 0;
};

class Painter {
 public:
  virtual ~Painter() = default;

  // `dst` is the sprite's box on screen; the picture is rotated by `degrees` (clockwise on
  // screen) about `pivot` (a fraction of dst). `glow` (0 = none) brightens the picture
  // additively, as the glow material of a marker does.
  virtual void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                          float glow) = 0;
  // As DrawSprite, the picture mirrored within `dst` before it is rotated. Painters that cannot
  // mirror draw it unmirrored.
  virtual void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                 Color tint, float glow, bool flipX, bool flipY);
  // Makes ready what drawing `sprite` in a box of width x height pixels (mirrored as asked) will
  // need, without drawing it, so that its first drawing costs no more than a later one. Painters
  // that keep nothing do nothing.
  virtual void PrepareSprite(const Sprite& sprite, float width, float height, bool flipX,
                             bool flipY);
  virtual void FillRect(Rect dst, Color color) = 0;
  // Draws text inside `box`, wrapped at its width; "\n" starts a new line.
  virtual void DrawText(std::string_view text, const TextStyle& style, Rect box) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

inline void Painter::PrepareSprite(const Sprite&, float, float, bool, bool) {}

inline void Painter::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                       Color tint, float glow, bool, bool) {
  DrawSprite(sprite, dst, degrees, pivot, tint, glow);
}

}  // namespace engine
