// Drawing on 32-bit SDL surfaces (ARGB8888 or XRGB8888, the layouts the frame uses): blending a
// picture with a colour and alpha factor, adding light, filling with a translucent colour or a
// gradient, and turning a picture. SDL's own surface blits are fast only for plain copies (its
// run-length encoded ones above all); these loops keep tinted, faded and added pictures cheap too.
#pragma once

#include <SDL.h>

#include <cmath>

#include "engine/Math.h"
#include "engine/render/Gradient.h"

namespace engine {

// Blend: laid over the destination; Add: added to it (light); Copy: the destination's pixels
// replaced, straight alpha (for making pictures, not frames).
enum class PixelBlend { Blend, Add, Copy };

// Colour and alpha factors in bytes, 255 = unchanged.
struct PixelTint {
  Uint8 r = 255;
  Uint8 g = 255;
  Uint8 b = 255;
  Uint8 a = 255;

  static PixelTint From(Color c);
  bool IsPlain() const { return (r & g & b & a) == 255; }
  // The four bytes as one value, red highest (for keys).
  Uint32 Packed() const {
    return static_cast<Uint32>(r) << 24 | static_cast<Uint32>(g) << 16 |
           static_cast<Uint32>(b) << 8 | a;
  }
};

// Whether a picture drawn at `degrees` is turned at all (whole turns are not).
inline bool IsTurned(float degrees) {
  return std::fmod(degrees, 360.0f) != 0;
}

// Mirrors the pixels of a 32-bit `surface` in place, left to right and/or top to bottom.
void MirrorPixels(SDL_Surface* surface, bool flipX, bool flipY);

// Fills `out` (ARGB8888, `part`'s size) with the pixels `part` covers of `src` stretched smoothly
// (bilinearly) to width x height, so that a picture drawn far larger than the frame is made only
// where the frame shows it.
void StretchPart(const SDL_Surface* src, int width, int height, const SDL_Rect& part,
                 SDL_Surface* out);

// Draws all of `src` (ARGB8888, straight alpha) with its top left at (x, y) on `dst`, clipped to
// `dst`'s clip rectangle. Blend: dst = src·tint over dst; Add: dst += src·tint·alpha, saturating.
// The destination stays opaque.
void BlitPixels(const SDL_Surface* src, SDL_Surface* dst, int x, int y, PixelTint tint,
                PixelBlend blend);

// Moves all of `surface`'s rows down by `dy` (up when negative); the rows uncovered keep what
// they held.
void ScrollPixels(SDL_Surface* surface, int dy);

// Moves the pixels of `from` (inside `surface`) by (dx, dy); where the rect was and is not
// keeps what it held.
void MovePixels(SDL_Surface* surface, const SDL_Rect& from, int dx, int dy);

// Fills `rect` of `dst` (clipped) with `colour` laid over it at the colour's alpha.
void BlendFill(SDL_Surface* dst, SDL_Rect rect, Color colour);

// Fills `box` (screen pixels) turned by `degrees` (clockwise on screen) about `pivot` (a
// fraction of the box) with `gradient` running from the box's top to its bottom (its bottom to
// its top when `upsideDown`), each colour multiplied by `tint`, laid over `dst` (clipped). An
// unturned box covers the pixels a picture drawn there would; a turned one fades over a pixel at
// its edges.
void FillGradient(SDL_Surface* dst, const Rect& box, float degrees, Vec2 pivot,
                  const Gradient& gradient, Color tint, bool upsideDown = false);

// As BlitPixels (and Copy), `src` turned by `degrees` (clockwise on screen) about its point `pivot`
// (pixels from its top left), which lands on `at` of `dst`; sampled bilinearly.
void BlitTurned(const SDL_Surface* src, SDL_Surface* dst, Vec2 at, Vec2 pivot, float degrees,
                PixelTint tint, PixelBlend blend);

}  // namespace engine
