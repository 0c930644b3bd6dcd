// A frame surface with its painter: the part the window and offscreen backends share (clearing,
// drawing, reading the frame back as a PNG). A frame is recorded as its drawing calls first and,
// when it is finished, drawn only where it differs from the frame before (the surface keeps that
// one's pixels). The surface belongs to the backend; the painter's pictures live as long as the
// target, across changes of surface.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/SdlPainter.h"

namespace engine {

class SdlRenderTarget {
 public:
  explicit SdlRenderTarget(SDL_Surface* surface);
  ~SdlRenderTarget();

  // Draws into `surface` from now on (a resized window or offscreen frame); the next frame is
  // drawn whole.
  void SetSurface(SDL_Surface* surface);
  SDL_Surface* surface() const { return painter_->target(); }

  // The next frame is drawn whole, whatever the frame before was.
  void DrawWholeNextFrame() { shownValid_ = false; }
  // Starts recording a frame cleared to `color` (opaque).
  void Clear(Color color);
  // Draws what changed since the last finished frame; the rectangles drawn (none when nothing
  // changed). Once per frame: later calls return the same rectangles.
  const std::vector<SDL_Rect>& Finish();
  // The last finished frame as a change of the one before: its pixels moved down by
  // ScrolledRows() rows (up when negative, 0 when they did not move), and then those of
  // ChangedAfterScroll() changed. Without a scroll the rectangles are Finish()'s.
  int ScrolledRows() const { return scrolled_; }
  const std::vector<SDL_Rect>& ChangedAfterScroll() const {
    return scrolled_ != 0 ? afterScroll_ : changed_;
  }
  // Where the frame is recorded.
  Painter& painter() { return *recording_; }
  // What draws the recorded frame into the surface, with the pictures it keeps.
  SdlPainter& drawer() { return *painter_; }
  int Width() const { return painter_->Width(); }
  int Height() const { return painter_->Height(); }
  // Finishes the frame and writes the surface as a PNG file.
  bool SavePNG(const std::string& path);

 private:
  std::unique_ptr<SdlPainter> painter_;
  std::unique_ptr<FrameRecorder> recording_;
  std::unique_ptr<FrameRecorder> shown_;  // the frame the surface holds
  bool shownValid_ = false;
  bool finished_ = true;
  std::vector<SDL_Rect> changed_;
  int scrolled_ = 0;
  std::vector<SDL_Rect> afterScroll_;  // only when scrolled
};

}  // namespace engine
