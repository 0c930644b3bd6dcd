// The painter of the SDL backends: draws sprites, rectangles and text onto an SDL_Renderer,
// keeping the textures it makes for later frames.
#pragma once

#include <utility>

#include "engine/LruCache.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteTextures.h"
#include "engine/render/TextTextures.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlPainter final : public Painter {
 public:
  explicit SdlPainter(SDL_Renderer* renderer);
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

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
  static constexpr int kMaxExactLightSide = 1024;

  // The soft light laid over a glowing sprite, for `box`: `exact` when it is made at the box's
  // size (drawn as a plain copy), else the stretched small one.
  SDL_Texture* GlowLight(const Rect& box, bool& exact);
  SDL_Texture* GlowLight(int width, int height);  // 0 x 0: the small one
  // Draws `texture` into `box` turned by `degrees` about `pivot`, mirrored as asked, modulated
  // by `tint`; `exact`: the texture is the box's size, so it is copied unscaled.
  void Copy(SDL_Texture* texture, bool exact, const Rect& box, float degrees, Vec2 pivot,
            bool flipX, bool flipY, Color tint);

  SDL_Renderer* renderer_;
  LruCache<std::pair<int, int>, SDL_Texture*> lights_;
  SpriteTextures sprites_;
  TextTextures texts_;
};

}  // namespace engine
