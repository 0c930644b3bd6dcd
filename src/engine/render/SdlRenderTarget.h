// An SDL_Renderer with its painter: the part the window and offscreen backends share (clearing,
// drawing, reading the frame back as a PNG). Owns the renderer; the painter's textures are
// released before it.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/SdlPainter.h"

struct SDL_Renderer;

namespace engine {

class SdlRenderTarget {
 public:
  explicit SdlRenderTarget(SDL_Renderer* renderer);
  ~SdlRenderTarget();
  SdlRenderTarget(const SdlRenderTarget&) = delete;
  SdlRenderTarget& operator=(const SdlRenderTarget&) = delete;

  void Clear(Color color);
  Painter& painter() { return *painter_; }
  int Width() const { return painter_->Width(); }
  int Height() const { return painter_->Height(); }
  bool SavePNG(const std::string& path);
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  SDL_Renderer* renderer_;
  std::unique_ptr<SdlPainter> painter_;
};

}  // namespace engine
