// Sprite, rectangle and text drawing into an SDL surface: pictures copied at their own size with
// their tint baked in where the caches allow it (a plain run-length encoded copy), otherwise
// blended with the tint, stretched or turned first when they must be; glow as added light: the
// sprite's own picture added over itself (brighter, pattern kept) and a soft rounded light
// spilling a little past it.
#include "engine/render/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {
namespace {

// The lights are held to a number of entries only; their bytes are counted for measuring.
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

void FreeSurface(SDL_Surface*& s) {
  if (s) SDL_FreeSurface(s);
}

size_t SurfaceBytes(SDL_Surface* const& s) {
  return s ? static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) : 0;
}

// At the strongest glow: how much of its own picture a sprite adds over itself, and how much of
// the soft light (at its centre) is added on top, in the light's colour.
constexpr float kGlowSelfStrength = 0.5f;
constexpr float kGlowLightStrength = 0.35f;
const Color kGlowLightColour = Color::Hex(0xfff4d6);
// The soft light reaches this fraction of the sprite's size past each of its edges.
constexpr float kGlowSpill = 0.12f;

// A white light whose alpha falls from 1 at the centre to 0 at the edges along rounded-square
// rings (a superellipse), so that over a wide block it follows the block's shape.
SDL_Surface* MakeGlowLight(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const float u = std::abs((x + 0.5f) / static_cast<float>(width) * 2 - 1);
      const float v = std::abs((y + 0.5f) / static_cast<float>(height) * 2 - 1);
      const float u2 = u * u;
      const float v2 = v * v;
      const float ring = std::sqrt(std::sqrt(u2 * u2 + v2 * v2));
      const float falloff = Clamp01(1 - ring * ring);
      const auto alpha = static_cast<Uint32>(std::lround(falloff * falloff * 255));
      row[x] = (alpha << 24) | 0x00FFFFFFu;
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

int Floor(float v) {
  return static_cast<int>(std::floor(v));
}

}  // namespace

SdlPainter::SdlPainter(SDL_Surface* target)
    : target_(target),
      lights_(kMaxLights, FreeSurface, SurfaceBytes, kUnbounded),
      turned_(
          kMaxTurned, [](Turned& t) { FreeSurface(t.pixels); },
          [](const Turned& t) { return SurfaceBytes(t.pixels); }, kMaxTurnedBytes),
      glows_(kMaxGlows, FreeSurface, SurfaceBytes, kMaxGlowBytes) {
  SetTarget(target);
}

SdlPainter::HeldBytes SdlPainter::Held() const {
  return {sprites_.bytes() - sprites_.tintedBytes(),
          sprites_.tintedBytes(),
          texts_.bytes(),
          turned_.weight(),
          glows_.weight() + lights_.weight(),
          ScratchBytes(),
          lastTurnedSet_,
          turnedMade_,
          glowsMade_};
}

SdlPainter::~SdlPainter() {
  if (scratch_) SDL_FreeSurface(scratch_);
}

void SdlPainter::SetTarget(SDL_Surface* target) {
  target_ = target;
  if (target_) sprites_.SetFrame(target_->w, target_->h);
}

void SdlPainter::BeginFrame(Color clear) {
  clear_ = clear;
  clear_.a = 1;
  clearPending_ = true;
}

void SdlPainter::Settle() {
  if (!clearPending_ || !target_) return;
  clearPending_ = false;
  BlendFill(target_, {0, 0, target_->w, target_->h}, clear_);
}

void SdlPainter::BeforeDrawing(bool coversOpaque, const SDL_Rect& box) {
  if (!clearPending_ || !target_) return;
  // Only the clip rectangle is drawn: a picture hiding all of it makes the clear pointless.
  const SDL_Rect& clip = target_->clip_rect;
  if (coversOpaque && box.x <= clip.x && box.y <= clip.y && box.x + box.w >= clip.x + clip.w &&
      box.y + box.h >= clip.y + clip.h) {
    clearPending_ = false;
    return;
  }
  Settle();
}

SDL_Surface* SdlPainter::GlowLight(int width, int height) {
  const std::pair<int, int> key{width, height};
  if (SDL_Surface** kept = lights_.Find(key)) return *kept;
  return lights_.Insert(key, MakeGlowLight(width, height));
}

SDL_Surface* SdlPainter::Scratch(int w, int h) {
  if (scratch_) SDL_FreeSurface(scratch_);
  scratchPixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  scratch_ = SDL_CreateRGBSurfaceWithFormatFrom(scratchPixels_.data(), w, h, 32, w * 4,
                                                SDL_PIXELFORMAT_ARGB8888);
  return scratch_;
}

SDL_Surface* SdlPainter::Stretched(SDL_Surface* picture, int w, int h, bool flipX, bool flipY) {
  SDL_Surface* out = Scratch(w, h);
  if (!out || SDL_SoftStretchLinear(picture, nullptr, out, nullptr) != 0) return nullptr;
  MirrorPixels(out, flipX, flipY);
  return out;
}

SDL_Surface* SdlPainter::StretchedPart(SDL_Surface* picture, int w, int h, SDL_Rect part,
                                       bool flipX, bool flipY) {
  SDL_Surface* out = Scratch(part.w, part.h);
  if (!out) return nullptr;
  // The part of the unmirrored picture that mirroring brings to `part`.
  if (flipX) part.x = w - part.x - part.w;
  if (flipY) part.y = h - part.y - part.h;
  StretchPart(picture, w, h, part, out);
  MirrorPixels(out, flipX, flipY);
  return out;
}

void SdlPainter::Put(SDL_Surface* pixels, SDL_Surface* fast, const Rect& box, float degrees,
                     Vec2 pivot, PixelTint tint, PixelBlend blend, const TurnedKey* turnKey,
                     bool opaque) {
  if (!pixels) return;
  if (!IsTurned(degrees)) {
    const int x = Floor(box.x);
    const int y = Floor(box.y);
    const bool plain = fast && tint.IsPlain() && blend == PixelBlend::Blend;
    SDL_Rect at{x, y, pixels->w, pixels->h};
    BeforeDrawing(plain && opaque, at);
    if (plain) {
      SDL_BlitSurface(fast, nullptr, target_, &at);
    } else {
      BlitPixels(pixels, target_, x, y, tint, blend);
    }
    return;
  }
  Settle();
  const Vec2 about{box.x + pivot.x * box.width, box.y + pivot.y * box.height};
  const Vec2 pivotPx{pivot.x * static_cast<float>(pixels->w),
                     pivot.y * static_cast<float>(pixels->h)};
  // Small pictures (particles) turn through many frames and show no angle error of half a step;
  // a larger one is turned exactly each time.
  const int keptSide =
      turnKey && std::get<0>(*turnKey) == kTurnedLight ? kMaxTurnedLightSide : kMaxTurnedSide;
  if (turnKey && std::max(pixels->w, pixels->h) <= keptSide) {
    // The nearest kept angle; the picture's centre placed where that turn about the pivot puts it.
    float turns = degrees / 360;
    turns -= std::floor(turns);
    const int step = static_cast<int>(std::lround(turns * kTurnSteps)) % kTurnSteps;
    TurnedKey key = *turnKey;
    std::get<2>(key) = std::get<0>(key) == kTurnedLight ? step % (kTurnSteps / 4) : step;
    if (const Turned* turned = TurnedPicture(pixels, key)) {
      const float radians = static_cast<float>(step) / kTurnSteps * 2 * std::numbers::pi_v<float>;
      const float c = std::cos(radians);
      const float s = std::sin(radians);
      const float dx = static_cast<float>(pixels->w) / 2 - pivotPx.x;
      const float dy = static_cast<float>(pixels->h) / 2 - pivotPx.y;
      const Vec2 centre{about.x + dx * c - dy * s, about.y + dx * s + dy * c};
      BlitPixels(turned->pixels, target_,
                 static_cast<int>(std::lround(centre.x - turned->centre.x)),
                 static_cast<int>(std::lround(centre.y - turned->centre.y)), tint, blend);
      return;
    }
  }
  BlitTurned(pixels, target_, about, pivotPx, degrees, tint, blend);
}

const SdlPainter::Turned* SdlPainter::TurnedPicture(SDL_Surface* pixels, const TurnedKey& key) {
  const std::uint64_t frame = sprites_.frame() + 1;
  if (frame != turnedFrame_) {
    lastTurnedSet_ = turnedSet_;
    turnedSet_ = 0;
    turnedFrame_ = frame;
  }
  if (Turned* kept = turned_.Find(key)) {
    if (kept->drawnIn != frame) turnedSet_ += SurfaceBytes(kept->pixels);
    kept->drawnIn = frame;
    return kept;
  }
  const int step = std::get<2>(key);
  const float degrees = static_cast<float>(step) * 360.0f / kTurnSteps;
  // Large enough for any turn: the picture's diagonal, plus a pixel for the filtering.
  const float diagonal = std::hypot(static_cast<float>(pixels->w), static_cast<float>(pixels->h));
  const int side = static_cast<int>(std::ceil(diagonal)) + 2;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const Vec2 centre{static_cast<float>(side) / 2, static_cast<float>(side) / 2};
  BlitTurned(pixels, out, centre,
             {static_cast<float>(pixels->w) / 2, static_cast<float>(pixels->h) / 2}, degrees,
             PixelTint{}, PixelBlend::Copy);
  ++turnedMade_;
  turnedSet_ += SurfaceBytes(out);
  return &turned_.Insert(key, {out, centre, frame});
}

void SdlPainter::DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                            float glow) {
  DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, false, false);
}

void SdlPainter::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                   Color tint, float glow, bool flipX, bool flipY) {
  lastSpriteSettled_ = false;
  if (!target_ || !(dst.width > 0) || !(dst.height > 0) || !(tint.a > 0)) return;
  glow = std::clamp(glow, 0.0f, kMaxGlow);
  if (sprite.fill && !(glow > 0)) {
    DrawFill(*sprite.fill, dst, degrees, pivot, tint, flipY);
    return;
  }
  const PixelTint asked = PixelTint::From(tint);
  // A turned picture is kept untinted, so that one set of turns serves every tint.
  const bool turning = IsTurned(degrees);
  const SpriteSurfaces::Picture picture =
      sprites_.Find(sprite, dst.width, dst.height, flipX, flipY, turning ? PixelTint{} : asked);
  if (!picture.pixels) return;
  SDL_Surface* pixels = picture.pixels;
  SDL_Surface* fast = picture.fast;
  if (!picture.exact) {
    const int w = static_cast<int>(dst.width);
    const int h = static_cast<int>(dst.height);
    if (w < 1 || h < 1) return;
    fast = nullptr;
    const int most = sprites_.MaxSide();
    if (w <= most && h <= most) {
      pixels = Stretched(picture.pixels, w, h, flipX, flipY);
    } else if (turning) {
      // A turn needs the whole stretched picture, which would be larger than any frame.
      return;
    } else {
      // Only what the frame shows of it: the box from its whole-pixel corner, clipped.
      const SDL_Rect box{Floor(dst.x), Floor(dst.y), w, h};
      SDL_Rect shown;
      if (!SDL_IntersectRect(&box, &target_->clip_rect, &shown)) return;
      pixels = StretchedPart(picture.pixels, w, h,
                             {shown.x - box.x, shown.y - box.y, shown.w, shown.h}, flipX, flipY);
      dst = {static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.w),
             static_cast<float>(shown.h)};
    }
    if (!pixels) return;
  }
  // What the picture still needs of the tint.
  const bool baked = picture.tinted && !turning;
  lastSpriteSettled_ = picture.exact && (baked || asked.IsPlain());
  const PixelTint rest = baked ? PixelTint{} : asked;
  const TurnedKey turnKey{kTurnedSprite, picture.id, 0};
  const TurnedKey* turnable = picture.exact ? &turnKey : nullptr;
  Put(pixels, baked ? fast : nullptr, dst, degrees, pivot, rest, PixelBlend::Blend, turnable,
      picture.opaque);
  if (!(glow > 0)) return;

  // Light added over the sprite: its own picture again, additively, so bright parts brighten
  // more than dark ones and the material's pattern stays; then the soft light over the middle.
  // The strength is taken in steps too small to see, so an unturned sprite's two lights can be
  // composed once into one picture and added in one pass.
  const float strength = std::round(glow / kMaxGlow * kGlowSteps) / static_cast<float>(kGlowSteps);
  if (!(strength > 0)) return;
  PixelTint self = rest;
  self.a = PixelTint::From({1, 1, 1, (baked ? 1 : tint.a) * kGlowSelfStrength * strength}).a;
  const float spillX = dst.width * kGlowSpill;
  const float spillY = dst.height * kGlowSpill;
  const Rect lightBox{dst.x - spillX, dst.y - spillY, dst.width + 2 * spillX,
                      dst.height + 2 * spillY};
  const int lightW = static_cast<int>(lightBox.width);
  const int lightH = static_cast<int>(lightBox.height);
  if (lightW < 1 || lightH < 1) return;
  SDL_Surface* light = GlowLight(lightW, lightH);
  if (!light) return;
  Color lit = kGlowLightColour;
  lit.a = tint.a * kGlowLightStrength * strength;
  if (!turning && picture.exact) {
    const SDL_Point offset{Floor(dst.x) - Floor(lightBox.x), Floor(dst.y) - Floor(lightBox.y)};
    if (SDL_Surface* both =
            GlowOverlay(pixels, picture.id, self, light, PixelTint::From(lit), offset)) {
      BlitPixels(both, target_, Floor(lightBox.x), Floor(lightBox.y), PixelTint{}, PixelBlend::Add);
      return;
    }
  }
  Put(pixels, nullptr, dst, degrees, pivot, self, PixelBlend::Add, turnable);
  // The light turns about the same point of the sprite as the picture does.
  const Vec2 lightPivot{(pivot.x * dst.width + spillX) / lightBox.width,
                        (pivot.y * dst.height + spillY) / lightBox.height};
  const TurnedKey lightKey{
      kTurnedLight, static_cast<std::uint64_t>(lightW) << 32 | static_cast<Uint32>(lightH), 0};
  Put(light, nullptr, lightBox, degrees, lightPivot, PixelTint::From(lit), PixelBlend::Add,
      &lightKey);
}

void SdlPainter::PrepareSprite(const Sprite& sprite, float width, float height, bool flipX,
                               bool flipY) {
  // A fill needs nothing made.
  if (!sprite.fill) sprites_.Prepare(sprite, width, height, flipX, flipY);
}

void SdlPainter::DrawFill(const Gradient& fill, Rect dst, float degrees, Vec2 pivot, Color tint,
                          bool upsideDown) {
  const bool turned = IsTurned(degrees);
  if (turned) {
    Settle();
  } else {
    const SDL_Rect box{Floor(dst.x), Floor(dst.y), static_cast<int>(dst.width),
                       static_cast<int>(dst.height)};
    BeforeDrawing(tint.a >= 1 && fill.IsOpaque(), box);
  }
  FillGradient(target_, dst, degrees, pivot, fill, tint, upsideDown);
  // A fill gives the same pixels every time it is drawn.
  lastSpriteSettled_ = true;
}

SDL_Surface* SdlPainter::GlowOverlay(SDL_Surface* pixels, std::uint64_t id, PixelTint self,
                                     SDL_Surface* light, PixelTint lit, SDL_Point offset) {
  const GlowKey key{id, self.Packed(), lit.Packed(), light->w, light->h, offset.x, offset.y};
  if (SDL_Surface** kept = glows_.Find(key)) return *kept;
  // What the two added pictures add, as one picture: added at full strength it gives the sum.
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, light->w, light->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0xff000000u);
  BlitPixels(light, out, 0, 0, lit, PixelBlend::Add);
  BlitPixels(pixels, out, offset.x, offset.y, self, PixelBlend::Add);
  ++glowsMade_;
  return glows_.Insert(key, out);
}

void SdlPainter::FillRect(Rect dst, Color color) {
  if (!target_ || !(dst.width > 0) || !(dst.height > 0) || !(color.a > 0)) return;
  const int x0 = Floor(dst.x);
  const int y0 = Floor(dst.y);
  const SDL_Rect box{x0, y0, Floor(dst.x + dst.width) - x0, Floor(dst.y + dst.height) - y0};
  BeforeDrawing(color.a >= 1, box);
  BlendFill(target_, box, color);
}

void SdlPainter::DrawText(std::string_view text, const TextStyle& style, Rect box) {
  if (!target_ || !(style.color.a > 0)) return;
  const int wrap = box.width >= 1 ? static_cast<int>(box.width) : 0;
  const TextSurfaces::Ink ink = texts_.Find(text, style, wrap);
  if (!ink.pixels) return;

  PixelTint fade;
  fade.a = PixelTint::From({1, 1, 1, style.color.a}).a;
  Put(ink.pixels, ink.fast, InkPlace(ink, style, box), 0, {0, 0}, fade, PixelBlend::Blend);
}

Rect SdlPainter::InkPlace(const TextSurfaces::Ink& ink, const TextStyle& style, Rect box) {
  // Column and row of the alignment: 0 left/upper, 1 centre/middle, 2 right/lower.
  const int index = static_cast<int>(style.align);
  const float column = static_cast<float>(index % 3) / 2;
  const float row = static_cast<float>(index / 3) / 2;
  // Whole pixels keep the glyphs sharp.
  const float x = std::round(box.x + (box.width - static_cast<float>(ink.layoutWidth)) * column);
  const float y = std::round(box.y + (box.height - static_cast<float>(ink.layoutHeight)) * row);
  return {x + static_cast<float>(ink.offsetX), y + static_cast<float>(ink.offsetY),
          static_cast<float>(ink.width), static_cast<float>(ink.height)};
}

SDL_Rect SdlPainter::TextBounds(std::string_view text, const TextStyle& style, Rect box) {
  const int wrap = box.width >= 1 ? static_cast<int>(box.width) : 0;
  const TextSurfaces::Ink ink = texts_.Find(text, style, wrap);
  if (!ink.pixels) return {0, 0, 0, 0};
  const Rect at = InkPlace(ink, style, box);
  return {Floor(at.x), Floor(at.y), ink.width + 1, ink.height + 1};
}

TextMeasure SdlPainter::MeasureText(std::string_view text, const TextStyle& style, Rect box) {
  const int wrap = box.width >= 1 ? static_cast<int>(box.width) : 0;
  const TextSurfaces::Ink ink = texts_.Find(text, style, wrap);
  if (ink.lines == 0) return {};
  // Text with no ink at all (only spaces) lies at its layout's place, with no size.
  const Rect drawn = ink.pixels ? InkPlace(ink, style, box) : Rect{box.x, box.y, 0, 0};
  return {true, drawn, ink.pixelSize, ink.lines, ink.lineSkip};
}

SDL_Rect SdlPainter::SpriteBounds(Rect dst, float degrees, Vec2 pivot, float glow) const {
  // The glow's light spills past the box; a turned picture stays within the circle about its
  // pivot through the farthest corner.
  const float spill = glow > 0 ? kGlowSpill : 0;
  const Rect box{dst.x - dst.width * spill, dst.y - dst.height * spill, dst.width * (1 + 2 * spill),
                 dst.height * (1 + 2 * spill)};
  float left = box.x;
  float top = box.y;
  float right = box.x + box.width;
  float bottom = box.y + box.height;
  if (IsTurned(degrees)) {
    const float px = dst.x + pivot.x * dst.width;
    const float py = dst.y + pivot.y * dst.height;
    const float reach =
        std::hypot(std::max(px - left, right - px), std::max(py - top, bottom - py));
    left = px - reach;
    right = px + reach;
    top = py - reach;
    bottom = py + reach;
  }
  // A pixel more on each side for the rounding and the filtering.
  const int x0 = Floor(left) - 1;
  const int y0 = Floor(top) - 1;
  return {x0, y0, static_cast<int>(std::ceil(right)) + 1 - x0,
          static_cast<int>(std::ceil(bottom)) + 1 - y0};
}

int SdlPainter::Width() const {
  return target_ ? target_->w : 0;
}

int SdlPainter::Height() const {
  return target_ ? target_->h : 0;
}

}  // namespace engine
