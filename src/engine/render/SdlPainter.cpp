// Sprite, rectangle and text drawing with SDL_Renderer: tint by colour and alpha modulation,
// pictures copied at their own size where the textures allow it, turned ones as two textured
// triangles, glow as added light: the sprite's own picture added over itself (brighter, pattern
// kept) and a soft rounded light spilling a little past it.
#include "engine/render/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// At the strongest glow: how much of its own picture a sprite adds over itself, and how much of
// the soft light (at its centre) is added on top, in the light's colour.
constexpr float kGlowSelfStrength = 0.5f;
constexpr float kGlowLightStrength = 0.35f;
const Color kGlowLightColour = Color::Hex(0xfff4d6);
// The soft light reaches this fraction of the sprite's size past each of its edges.
constexpr float kGlowSpill = 0.12f;
// Side of the generated light texture stretched over boxes too large to have a light of their
// own size.
constexpr int kGlowLightSide = 64;

Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

// A white light whose alpha falls from 1 at the centre to 0 at the edges along rounded-square
// rings (a superellipse), so that stretched over a wide block it follows the block's shape.
SDL_Surface* MakeGlowLight(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const float u = std::abs((x + 0.5f) / static_cast<float>(width) * 2 - 1);
      const float v = std::abs((y + 0.5f) / static_cast<float>(height) * 2 - 1);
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
    : renderer_(renderer),
      lights_(kMaxLights,
              [](SDL_Texture*& t) {
                if (t) SDL_DestroyTexture(t);
              }),
      sprites_(renderer),
      texts_(renderer) {}

SdlPainter::~SdlPainter() = default;

SDL_Texture* SdlPainter::GlowLight(const Rect& box, bool& exact) {
  const int w = static_cast<int>(box.width);
  const int h = static_cast<int>(box.height);
  exact = false;
  if (w < 1 || h < 1 || w > kMaxExactLightSide || h > kMaxExactLightSide) return GlowLight(0, 0);
  exact = true;
  return GlowLight(w, h);
}

SDL_Texture* SdlPainter::GlowLight(int width, int height) {
  const std::pair<int, int> key{width, height};
  if (SDL_Texture** kept = lights_.Find(key)) return *kept;
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* surface =
          MakeGlowLight(width > 0 ? width : kGlowLightSide, height > 0 ? height : kGlowLightSide)) {
    texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
  }
  return lights_.Insert(key, texture);
}

void SdlPainter::DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                            float glow) {
  DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, false, false);
}

void SdlPainter::Copy(SDL_Texture* texture, bool exact, const Rect& box, float degrees, Vec2 pivot,
                      bool flipX, bool flipY, Color tint) {
  SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
  SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
  if (std::fmod(degrees, 360.0f) == 0) {
    if (exact) {
      int w = 0;
      int h = 0;
      SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
      const SDL_FRect at{box.x, box.y, static_cast<float>(w), static_cast<float>(h)};
      SDL_RenderCopyF(renderer_, texture, nullptr, &at);
    } else {
      const SDL_FRect at{box.x, box.y, box.width, box.height};
      const auto flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                      (flipY ? SDL_FLIP_VERTICAL : 0));
      SDL_RenderCopyExF(renderer_, texture, nullptr, &at, 0, nullptr, flip);
    }
    return;
  }
  // Turned: two textured triangles, a single pass over the pixels covered (a turned copy would
  // first rotate the picture into a scratch surface).
  const float radians = degrees * std::numbers::pi_v<float> / 180;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const Vec2 about{box.x + pivot.x * box.width, box.y + pivot.y * box.height};
  const SDL_Color colour{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
  const float u0 = flipX ? 1.0f : 0.0f;
  const float v0 = flipY ? 1.0f : 0.0f;
  const std::array<Vec2, 4> corners{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}};
  std::array<SDL_Vertex, 4> quad{};
  for (size_t i = 0; i < quad.size(); ++i) {
    const float dx = box.x + corners[i].x * box.width - about.x;
    const float dy = box.y + corners[i].y * box.height - about.y;
    quad[i].position = {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
    quad[i].color = colour;
    quad[i].tex_coord = {std::abs(u0 - corners[i].x), std::abs(v0 - corners[i].y)};
  }
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  static constexpr std::array<int, 6> kTriangles{0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, quad.data(), static_cast<int>(quad.size()),
                     kTriangles.data(), static_cast<int>(kTriangles.size()));
}

void SdlPainter::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                   Color tint, float glow, bool flipX, bool flipY) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(tint.a > 0)) return;
  glow = std::clamp(glow, 0.0f, kMaxGlow);
  const SpriteTextures::Textures textures =
      sprites_.Find(sprite, dst.width, dst.height, flipX, flipY);
  if (!textures.picture) return;
  // An exact texture is already mirrored.
  const bool mirrorX = flipX && !textures.exact;
  const bool mirrorY = flipY && !textures.exact;
  Copy(textures.picture, textures.exact, dst, degrees, pivot, mirrorX, mirrorY, tint);

  if (glow > 0) {
    // Light added over the sprite: its own picture again, additively, so bright parts brighten
    // more than dark ones and the material's pattern stays; then the soft light over the middle.
    const float strength = glow / kMaxGlow;
    SDL_SetTextureBlendMode(textures.picture, SDL_BLENDMODE_ADD);
    Color self = tint;
    self.a = tint.a * kGlowSelfStrength * strength;
    Copy(textures.picture, textures.exact, dst, degrees, pivot, mirrorX, mirrorY, self);
    SDL_SetTextureBlendMode(textures.picture, SDL_BLENDMODE_BLEND);

    const float spillX = dst.width * kGlowSpill;
    const float spillY = dst.height * kGlowSpill;
    const Rect lightBox{dst.x - spillX, dst.y - spillY, dst.width + 2 * spillX,
                        dst.height + 2 * spillY};
    bool exactLight = false;
    if (SDL_Texture* light = GlowLight(lightBox, exactLight)) {
      // The light turns about the same point of the sprite as the picture does.
      const Vec2 lightPivot{(pivot.x * dst.width + spillX) / lightBox.width,
                            (pivot.y * dst.height + spillY) / lightBox.height};
      Color lit = kGlowLightColour;
      lit.a = tint.a * kGlowLightStrength * strength;
      Copy(light, exactLight, lightBox, degrees, lightPivot, false, false, lit);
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
  const float x = std::round(box.x + (box.width - t.layoutWidth) * column);
  const float y = std::round(box.y + (box.height - t.layoutHeight) * row);
  const SDL_FRect dst{x + t.offsetX, y + t.offsetY, static_cast<float>(t.width),
                      static_cast<float>(t.height)};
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
