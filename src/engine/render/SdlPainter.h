// The painter of the SDL backends: draws sprites, rectangles and text onto an SDL_Renderer,
// keeping the textures it makes for later frames.
#pragma once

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
  // The soft light laid over a glowing sprite, made on first use.
  SDL_Texture* GlowLight();

  SDL_Renderer* renderer_;
  SDL_Texture* glowLight_ = nullptr;
  SpriteTextures sprites_;
  TextTextures texts_;
};

}  // namespace engine
