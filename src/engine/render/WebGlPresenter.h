// Shows the page's frames through WebGL: the frame is one texture that takes again only the rows
// that changed since the frame before (the changed rectangles; with WebGL 1 the rows they reach),
// kept as a ring of rows so that a frame moved by whole rows costs only what it uncovers
// (TextureRows), drawn over the whole canvas in one or two quads.
// The browser composites it as it stands, where a 2D canvas has the whole frame converted and
// copied every time. Only in the browser build; elsewhere, and on a page without WebGL, there is
// none and the window shows its frames through SDL's window surface.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextureRows.h"

namespace engine {

class WebGlPresenter {
 public:
  // A WebGL 2 context on the canvas `selector` (which must have no context yet), else a WebGL 1
  // one. Null outside the browser build (`error` left empty) or when the page gives no WebGL
  // (`error` says why).
  static std::unique_ptr<WebGlPresenter> Open(const char* selector, std::string& error);
  ~WebGlPresenter();
  WebGlPresenter(const WebGlPresenter&) = delete;
  WebGlPresenter& operator=(const WebGlPresenter&) = delete;

  // Puts `frame` (32 bits a pixel, blue in the lowest byte) on the canvas: the frame before with
  // its pixels moved down by `scrolledRows` (up when negative), and then the rows `changed`
  // reaches taken again; the whole frame after a change of size. Nothing when neither moved nor
  // changed: the canvas keeps showing the frame before.
  void Present(const SDL_Surface& frame, int scrolledRows, const std::vector<SDL_Rect>& changed);

 private:
  WebGlPresenter() = default;
  // The shader, the quad and the texture; false with `error` set when one cannot be made.
  bool Build(std::string& error);
  // Uploads the frame's rows of `span` into the texture's.
  void Upload(const SDL_Surface& frame, const TextureRows::Span& span);
  // Draws the texture's rows of `span` over the canvas's rows of the frame's.
  void Draw(const TextureRows::Span& span);

  long context_ = 0;  // emscripten's handle
  unsigned program_ = 0;
  unsigned quad_ = 0;
  unsigned texture_ = 0;
  int rowsUniform_ = -1;   // the frame's and the texture's rows a quad covers, in fractions
  int width_ = 0;          // the texture's width; 0 before the first frame
  bool wholeRows_ = true;  // WebGL 1: uploads are bands of whole rows
  TextureRows rows_;
};

}  // namespace engine
