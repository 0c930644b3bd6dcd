// The painter of the SDL backends: draws sprites, rectangles and text into a 32-bit SDL surface
// (the offscreen frame or the window's), keeping the pictures it makes for later frames.
#pragma once

#include <utility>
#include <vector>

#include "engine/LruCache.h"
#include "engine/render/Painter.h"
#include "engine/render/PixelOps.h"
#include "engine/render/SpriteSurfaces.h"
#include "engine/render/TextSurfaces.h"

struct SDL_Surface;

namespace engine {

class SdlPainter final : public Painter {
 public:
  // Draws into `target` (ARGB8888 or XRGB8888), which must outlive the painter or be replaced.
  explicit SdlPainter(SDL_Surface* target);
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  void SetTarget(SDL_Surface* target) { target_ = target; }
  SDL_Surface* target() const { return target_; }

  void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                  float glow) override;
  void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                         float glow, bool flipX, bool flipY) override;
  void FillRect(Rect dst, Color color) override;
  void DrawText(std::string_view text, const TextStyle& style, Rect box) override;
  int Width() const override;
  int Height() const override;

  // Glow values above this draw as this.
  static constexpr float kMaxGlow = 3;

 private:
  static constexpr size_t kMaxLights = 32;

  // The soft light laid over a glowing sprite, made at `width` x `height`.
  SDL_Surface* GlowLight(int width, int height);
  // Draws `pixels` (box-sized) with its top left at `box`'s, turned by `degrees` about `pivot`
  // (a fraction of the box), with `tint` and `blend`; `fast`, when given, is used for a plain
  // unturned copy.
  void Put(SDL_Surface* pixels, SDL_Surface* fast, const Rect& box, float degrees, Vec2 pivot,
           PixelTint tint, PixelBlend blend);
  // `picture` stretched to w x h and mirrored as asked, in a scratch surface valid until the
  // next call.
  SDL_Surface* Stretched(SDL_Surface* picture, int w, int h, bool flipX, bool flipY);

  SDL_Surface* target_;
  LruCache<std::pair<int, int>, SDL_Surface*> lights_;
  SpriteSurfaces sprites_;
  TextSurfaces texts_;
  std::vector<Uint32> scratchPixels_;
  SDL_Surface* scratch_ = nullptr;
};

}  // namespace engine
