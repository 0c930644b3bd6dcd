// Recording, finishing and saving a frame surface's frames.
#include "engine/render/SdlRenderTarget.h"

#include <SDL_image.h>

#include <iostream>

#include "engine/render/PixelOps.h"

namespace engine {

// Both recorders draw through the one painter, which is declared before them and so outlives them.
SdlRenderTarget::SdlRenderTarget(SDL_Surface* surface)
    : painter_(std::make_unique<SdlPainter>(surface)),
      recording_(std::make_unique<FrameRecorder>(*painter_)),
      shown_(std::make_unique<FrameRecorder>(*painter_)) {}

SdlRenderTarget::~SdlRenderTarget() = default;

void SdlRenderTarget::SetSurface(SDL_Surface* surface) {
  painter_->SetTarget(surface);
  // The new surface lacks the last frame's pixels, so drawing only differences would leave gaps.
  shownValid_ = false;
}

void SdlRenderTarget::Clear(Color color) {
  recording_->Begin(color);
  finished_ = false;
}

const std::vector<SDL_Rect>& SdlRenderTarget::Finish() {
  if (finished_) return changed_;
  finished_ = true;
  painter_->sprites().NextFrame();
  changed_.clear();
  scrolled_ = 0;
  if (!surface()) return changed_;
  const SDL_Rect frame{0, 0, Width(), Height()};
  FrameRecorder::Changes changes = shownValid_ ? recording_->ChangesSince(*shown_)
                                               : FrameRecorder::Changes{0, {}, {frame}, {frame}};
  if (changes.scrollY != 0) ScrollPixels(surface(), changes.scrollY);
  for (const FrameRecorder::Move& m : changes.moves) MovePixels(surface(), m.from, m.dx, m.dy);
  for (const SDL_Rect& r : changes.rects) recording_->Replay(r);
  changed_ = std::move(changes.shown);
  scrolled_ = changes.scrollY;
  if (scrolled_ != 0) afterScroll_ = std::move(changes.rects);
  std::swap(recording_, shown_);
  shownValid_ = true;
  return changed_;
}

bool SdlRenderTarget::SavePNG(const std::string& path) {
  // Until this call the surface still holds the previous frame.
  Finish();
  SDL_Surface* s = surface();
  const bool saved = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!saved)
    std::cerr << "RENDER: " << path << ": cannot save a screenshot: " << SDL_GetError() << "\n";
  return saved;
}

}  // namespace engine
