// Text turned into textures of one SDL renderer with SDL_ttf. Fonts are opened once per file,
// face and pixel size; rendered text is kept by its text and layout (not its colour, which is
// applied when drawn) in a bounded cache, so a label that stays the same costs one texture.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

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
  };

  explicit TextTextures(SDL_Renderer* renderer);
  ~TextTextures();
  TextTextures(const TextTextures&) = delete;
  TextTextures& operator=(const TextTextures&) = delete;

  // White text, wrapped at `wrapWidth` pixels (0: only at "\n"), lines aligned as `align`
  // says horizontally. Empty texture for empty text or an unusable font.
  Texture Find(std::string_view text, const TextStyle& style, int wrapWidth);

 private:
  using FontKey = std::tuple<std::string, int, int>;  // path, face, pixel size
  // text, font, wrap, alignment, shrink to fit
  using TextKey = std::tuple<std::string, FontKey, int, int, bool>;
  struct Entry {
    Texture texture;
    std::uint64_t lastUse = 0;
  };

  TTF_Font* OpenFont(const std::string& path, int face, int pixelSize);
  void EvictIfFull();
  // The pixel size at which the widest word of `text` fits `wrapWidth` (never above `pixelSize`).
  int FittingSize(const std::string& text, const std::string& path, int face, int pixelSize,
                  int wrapWidth);

  SDL_Renderer* renderer_;
  std::map<FontKey, TTF_Font*> fonts_;
  std::set<std::string> badFonts_;  // reported once each
  std::map<TextKey, Entry> entries_;
  std::uint64_t uses_ = 0;
};

}  // namespace engine
