// Text turned into SDL surfaces with SDL_ttf. Fonts are opened once per file,
// face, pixel size and outline; rendered text is kept by its text, layout, outline and colours in
// a bounded cache. The fill and its outline are composed into one picture in their colours and
// cut to the ink, so drawing a label is one plain copy of the pixels it covers (a fade only adds
// an alpha factor): in software, tinting and blank margins would cost as much as the ink.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/LruCache.h"
#include "engine/render/Painter.h"

namespace engine {

class TextSurfaces {
 public:
  static constexpr const char* kDefaultFontPath =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr size_t kMaxEntries = 256;
  // And this many bytes of ink: a long run's passing numbers (scores, coins) go instead of
  // piling up, while a frame's labels fit many times over.
  static constexpr size_t kMaxBytes = 8u << 20;
  // Bytes of ink held (a run-length encoded copy counted as twice its pixels), for tests.
  size_t bytes() const { return entries_.weight(); }

  struct Ink {
    // The ink: glyphs and outline in their colours, at full opacity of the fill (ARGB8888), and
    // the same run-length encoded for plain copies.
    SDL_Surface* pixels = nullptr;
    SDL_Surface* fast = nullptr;
    int width = 0;
    int height = 0;
    // Where the ink sits in the laid-out text, whose size is what alignment places in a box.
    int offsetX = 0;
    int offsetY = 0;
    int layoutWidth = 0;
    int layoutHeight = 0;
    // The em size the text was drawn at: the style's, or smaller where a word was shrunk to fit.
    int pixelSize = 0;
    // The lines the text was wrapped to and the distance from one line to the next, in pixels.
    int lines = 0;
    int lineSkip = 0;
  };

  TextSurfaces();
  ~TextSurfaces();
  TextSurfaces(const TextSurfaces&) = delete;
  TextSurfaces& operator=(const TextSurfaces&) = delete;

  // The text in the style's colour, wrapped at `wrapWidth` pixels (0: only at "\n"), lines
  // aligned as `align` says horizontally, over its outline when the style asks for one (at least
  // one pixel wide; its alpha taken relative to the fill's). The style's own alpha is not in the
  // texture: draw it with that alpha. Empty texture for empty text or an unusable font.
  Ink Find(std::string_view text, const TextStyle& style, int wrapWidth);

 private:
  using FontKey = std::tuple<std::string, int, int, int>;  // path, face, pixel size, outline px
  // text, font, wrap, alignment, shrink to fit, outline as an em fraction in thousandths, fill
  // colour and outline colour as packed RGBA bytes (the outline's alpha relative to the fill's)
  using TextKey = std::tuple<std::string, FontKey, int, int, bool, int, Uint32, Uint32>;

  TTF_Font* OpenFont(const std::string& path, int face, int pixelSize, int outlinePx = 0);
  SDL_Surface* Render(TTF_Font* font, const std::string& utf8, int align, int wrapWidth);
  // The pixel size at which the widest word of `text` fits `wrapWidth` (never above `pixelSize`).
  int FittingSize(const std::string& text, const std::string& path, int face, int pixelSize,
                  int wrapWidth);

  std::map<FontKey, TTF_Font*> fonts_;
  std::set<std::string> badFonts_;  // reported once each
  LruCache<TextKey, Ink> entries_;
};

}  // namespace engine
