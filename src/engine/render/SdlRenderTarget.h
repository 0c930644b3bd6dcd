// A frame surface with its painter: the part the window and offscreen backends share (clearing,
// drawing, reading the frame back as a PNG). The surface belongs to the backend; the painter's
// pictures live as long as the target, across changes of surface.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/SdlPainter.h"

struct SDL_Surface;

namespace engine {

class SdlRenderTarget {
 public:
  explicit SdlRenderTarget(SDL_Surface* surface);

  // Draws into `surface` from now on (a resized window or offscreen frame).
  void SetSurface(SDL_Surface* surface) { painter_->SetTarget(surface); }
  SDL_Surface* surface() const { return painter_->target(); }

  // Starts a frame cleared to `color` (opaque). The clear itself waits for the first drawing,
  // which may cover the whole frame with an opaque picture and make it needless.
  void Clear(Color color) { painter_->BeginFrame(color); }
  // Completes the frame's pixels (a clear still pending is done); before showing or saving it.
  void Finish() { painter_->Settle(); }
  Painter& painter() { return *painter_; }
  SdlPainter& sdlPainter() { return *painter_; }
  int Width() const { return painter_->Width(); }
  int Height() const { return painter_->Height(); }
  bool SavePNG(const std::string& path);

 private:
  std::unique_ptr<SdlPainter> painter_;
};

}  // namespace engine
