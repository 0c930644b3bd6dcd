// Sprite, rectangle and text drawing with SDL_Renderer: tint by colour and alpha modulation,
// rotation and mirroring by SDL_RenderCopyExF, glow as added light: the sprite's own picture
// added over itself (brighter, pattern kept) and a soft rounded light spilling a little past it.
#include "engine/render/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// At the strongest glow: how much of its own picture a sprite adds over itself, and how much of
// the soft light (at its centre) is added on top, in the light's colour.
constexpr float kGlowSelfStrength = 0.5f;
constexpr float kGlowLightStrength = 0.35f;
const Color kGlowLightColour = Color::Hex(0xfff4d6);
// The soft light reaches this fraction of the sprite's size past each of its edges.
constexpr float kGlowSpill = 0.12f;
// Side of the generated light texture, in pixels; it is stretched to the sprite's box.
constexpr int kGlowLightSide = 64;

Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

// A white light whose alpha falls from 1 at the centre to 0 at the edges along rounded-square
// rings (a superellipse), so that stretched over a wide block it follows the block's shape.
SDL_Surface* MakeGlowLight() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kGlowLightSide, kGlowLightSide, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const float u = std::abs((x + 0.5f) / kGlowLightSide * 2 - 1);
      const float v = std::abs((y + 0.5f) / kGlowLightSide * 2 - 1);
      const float ring = std::pow(std::pow(u, 4.0f) + std::pow(v, 4.0f), 0.25f);
      const float falloff = Clamp01(1 - ring * ring);
      const auto alpha = static_cast<Uint32>(std::lround(falloff * falloff * 255));
      row[x] = (alpha << 24) | 0x00FFFFFFu;
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer)
    : renderer_(renderer), sprites_(renderer), texts_(renderer) {}

SdlPainter::~SdlPainter() {
  if (glowLight_) SDL_DestroyTexture(glowLight_);
}

SDL_Texture* SdlPainter::GlowLight() {
  if (glowLight_) return glowLight_;
  if (SDL_Surface* surface = MakeGlowLight()) {
    glowLight_ = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (glowLight_) {
      SDL_SetTextureBlendMode(glowLight_, SDL_BLENDMODE_ADD);
      SDL_SetTextureScaleMode(glowLight_, SDL_ScaleModeLinear);
    }
  }
  return glowLight_;
}

void SdlPainter::DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                            float glow) {
  DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, false, false);
}

void SdlPainter::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                   Color tint, float glow, bool flipX, bool flipY) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(tint.a > 0)) return;
  glow = std::clamp(glow, 0.0f, kMaxGlow);
  const SpriteTextures::Textures textures = sprites_.Find(sprite, dst.width, dst.height);
  if (!textures.picture) return;

  const SDL_FRect box{dst.x, dst.y, dst.width, dst.height};
  const SDL_FPoint centre{pivot.x * dst.width, pivot.y * dst.height};
  const auto flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                  (flipY ? SDL_FLIP_VERTICAL : 0));
  SDL_SetTextureColorMod(textures.picture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(textures.picture, ToByte(tint.a));
  SDL_RenderCopyExF(renderer_, textures.picture, nullptr, &box, degrees, &centre, flip);

  if (glow > 0) {
    // Light added over the sprite: its own picture again, additively, so bright parts brighten
    // more than dark ones and the material's pattern stays; then the soft light over the middle.
    const float strength = glow / kMaxGlow;
    SDL_SetTextureBlendMode(textures.picture, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(textures.picture, ToByte(tint.a * kGlowSelfStrength * strength));
    SDL_RenderCopyExF(renderer_, textures.picture, nullptr, &box, degrees, &centre, flip);
    SDL_SetTextureBlendMode(textures.picture, SDL_BLENDMODE_BLEND);

    if (SDL_Texture* light = GlowLight()) {
      const float spillX = dst.width * kGlowSpill;
      const float spillY = dst.height * kGlowSpill;
      const SDL_FRect lightBox{dst.x - spillX, dst.y - spillY, dst.width + 2 * spillX,
                               dst.height + 2 * spillY};
      // The light turns about the same point of the sprite as the picture does.
      const SDL_FPoint lightCentre{centre.x + spillX, centre.y + spillY};
      SDL_SetTextureColorMod(light, ToByte(kGlowLightColour.r), ToByte(kGlowLightColour.g),
                             ToByte(kGlowLightColour.b));
      SDL_SetTextureAlphaMod(light, ToByte(tint.a * kGlowLightStrength * strength));
      SDL_RenderCopyExF(renderer_, light, nullptr, &lightBox, degrees, &lightCentre, SDL_FLIP_NONE);
    }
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
