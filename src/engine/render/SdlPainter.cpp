// Sprite, rectangle and text drawing with SDL_Renderer: tint by colour and alpha modulation,
// rotation and mirroring by SDL_RenderCopyExF, glow by an additive second pass of the sprite's
// silhouette.
#include "engine/render/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// At the strongest glow the silhouette adds this much of its colour.
constexpr float kGlowStrength = 0.6f;

Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer)
    : renderer_(renderer), sprites_(renderer), texts_(renderer) {}

void SdlPainter::DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                            float glow) {
  DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, false, false);
}

void SdlPainter::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                   Color tint, float glow, bool flipX, bool flipY) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(tint.a > 0)) return;
  glow = std::clamp(glow, 0.0f, kMaxGlow);
  const SpriteTextures::Textures textures = sprites_.Find(sprite, dst.width, dst.height, glow > 0);
  if (!textures.picture) return;

  const SDL_FRect box{dst.x, dst.y, dst.width, dst.height};
  const SDL_FPoint centre{pivot.x * dst.width, pivot.y * dst.height};
  const auto flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                  (flipY ? SDL_FLIP_VERTICAL : 0));
  SDL_SetTextureColorMod(textures.picture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(textures.picture, ToByte(tint.a));
  SDL_RenderCopyExF(renderer_, textures.picture, nullptr, &box, degrees, &centre, flip);

  if (glow > 0 && textures.silhouette) {
    // Halfway between the tint and white, so a glowing sprite brightens towards white even
    // where its own colour is already saturated.
    const Color light = Lerp(Color{tint.r, tint.g, tint.b, 1}, Color::White(), 0.5f);
    SDL_SetTextureBlendMode(textures.silhouette, SDL_BLENDMODE_ADD);
    SDL_SetTextureColorMod(textures.silhouette, ToByte(light.r), ToByte(light.g), ToByte(light.b));
    SDL_SetTextureAlphaMod(textures.silhouette, ToByte(tint.a * kGlowStrength * glow / kMaxGlow));
    SDL_RenderCopyExF(renderer_, textures.silhouette, nullptr, &box, degrees, &centre, flip);
  }
}

void SdlPainter::FillRect(Rect dst, Color color) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(color.a > 0)) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                         ToByte(color.a));
  const SDL_FRect box{dst.x, dst.y, dst.width, dst.height};
  SDL_RenderFillRectF(renderer_, &box);
}

void SdlPainter::DrawText(std::string_view text, const TextStyle& style, Rect box) {
  if (!(style.color.a > 0)) return;
  const int wrap = box.width >= 1 ? static_cast<int>(box.width) : 0;
  const TextTextures::Texture t = texts_.Find(text, style, wrap);
  if (!t.texture) return;

  // Column and row of the alignment: 0 left/upper, 1 centre/middle, 2 right/lower.
  const int index = static_cast<int>(style.align);
  const float column = static_cast<float>(index % 3) / 2;
  const float row = static_cast<float>(index / 3) / 2;
  // Whole pixels keep the glyphs sharp.
  const SDL_FRect dst{std::round(box.x + (box.width - t.width) * column),
                      std::round(box.y + (box.height - t.height) * row),
                      static_cast<float>(t.width), static_cast<float>(t.height)};
  if (t.outline && style.outlineColor.a > 0) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(t.outline, nullptr, nullptr, &w, &h);
    const auto px = static_cast<float>(t.outlinePx);
    const SDL_FRect ring{dst.x - px, dst.y - px, static_cast<float>(w), static_cast<float>(h)};
    SDL_SetTextureColorMod(t.outline, ToByte(style.outlineColor.r), ToByte(style.outlineColor.g),
                           ToByte(style.outlineColor.b));
    SDL_SetTextureAlphaMod(t.outline, ToByte(style.outlineColor.a));
    SDL_RenderCopyF(renderer_, t.outline, nullptr, &ring);
  }
  SDL_SetTextureColorMod(t.texture, ToByte(style.color.r), ToByte(style.color.g),
                         ToByte(style.color.b));
  SDL_SetTextureAlphaMod(t.texture, ToByte(style.color.a));
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

int SdlPainter::Width() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlPainter::Height() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

}  // namespace engine
