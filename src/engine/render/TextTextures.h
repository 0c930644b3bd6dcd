// Text turned into textures of one SDL renderer with SDL_ttf. Fonts are opened once per file,
// face, pixel size and outline; rendered text is kept by its text, layout and outline width (not
// its colours, which are applied when drawn) in a bounded cache, so a label that stays the same
// costs one texture (two with an outline).
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/LruCache.h"
#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class TextTextures {
 public:
  static constexpr const char* kDefaultFontPath =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr size_t kMaxEntries = 256;

  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The glyphs grown by `outlinePx` on every side, drawn under `texture` offset by -outlinePx;
    // null without an outline.
    SDL_Texture* outline = nullptr;
    int outlinePx = 0;
  };

  explicit TextTextures(SDL_Renderer* renderer);
  ~TextTextures();
  TextTextures(const TextTextures&) = delete;
  TextTextures& operator=(const TextTextures&) = delete;

  // White text, wrapped at `wrapWidth` pixels (0: only at "\n"), lines aligned as `align`
  // says horizontally, with its white outline when the style asks for one (at least one pixel
  // wide). Empty texture for empty text or an unusable font.
  Texture Find(std::string_view text, const TextStyle& style, int wrapWidth);

 private:
  using FontKey = std::tuple<std::string, int, int, int>;  // path, face, pixel size, outline px
  // text, font, wrap, alignment, shrink to fit, outline as an em fraction in thousandths
  using TextKey = std::tuple<std::string, FontKey, int, int, bool, int>;

  TTF_Font* OpenFont(const std::string& path, int face, int pixelSize, int outlinePx = 0);
  SDL_Texture* Render(TTF_Font* font, const std::string& utf8, int align, int wrapWidth, int& width,
                      int& height);
  // The pixel size at which the widest word of `text` fits `wrapWidth` (never above `pixelSize`).
  int FittingSize(const std::string& text, const std::string& path, int face, int pixelSize,
                  int wrapWidth);

  SDL_Renderer* renderer_;
  std::map<FontKey, TTF_Font*> fonts_;
  std::set<std::string> badFonts_;  // reported once each
  LruCache<TextKey, Texture> entries_;
};

}  // namespace engine
