// Opening fonts and rendering text into textures.
#include "engine/render/TextTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace engine {
namespace {

// Turns a string and its style into white textures, ready to be coloured when drawn. Find looks in
// the cache first; on a miss it picks a usable font, shrinks the size if asked, and renders the
// fill and then its outline. Font handles, including failed opens, stay in fonts_ until
// destruction, while finished textures belong to the bounded cache, which is given DestroyTexture
// to release them.
int WrappedAlignFor(TextAlign align) {
  switch (align) {
    case TextAlign::UpperCenter:
    case TextAlign::MiddleCenter:
    case TextAlign::LowerCenter:
      return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight:
      return TTF_WRAPPED_ALIGN_RIGHT;
    default:
      return TTF_WRAPPED_ALIGN_LEFT;
  }
}

void DestroyTexture(TextTextures::Texture& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  if (t.outline) SDL_DestroyTexture(t.outline);
  t = {};
}

}  // namespace

TextTextures::TextTextures(SDL_Renderer* renderer)
    : renderer_(renderer), entries_(kMaxEntries, DestroyTexture) {}

// Failed opens are stored as null handles, hence the check before closing.
TextTextures::~TextTextures() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

TTF_Font* TextTextures::OpenFont(const std::string& path, int face, int pixelSize, int outlinePx) {
  const FontKey key{path, face, pixelSize, outlinePx};
  // A hit may be null: a font that failed to open is not tried again at that size and outline.
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Sizes are points at 72 dpi, which makes them pixels. The outline is a setting of the open
  // font, so each width has its own handle.
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, face);
  // The size is left out of this name, so a font failing at both 12 and 13 pixels is reported
  // once.
  if (!font && badFonts_.insert(path + "#" + std::to_string(face)).second)
    std::cerr << "RENDER: font " << path << " face " << face << ": " << TTF_GetError() << "\n";
  if (font && outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
  fonts_.emplace(key, font);
  return font;
}

SDL_Texture* TextTextures::Render(TTF_Font* font, const std::string& utf8, int align, int wrapWidth,
                                  int& width, int& height) {
  // Alignment is state of the font handle, which texts with other alignments share, so it is set
  // before each render.
  TTF_SetFontWrappedAlign(font, align);
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
      font, utf8.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  // The size is read before the surface is freed; when rendering fails, both outputs keep the
  // caller's values.
  width = surface->w;
  height = surface->h;
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

TextTextures::Texture TextTextures::Find(std::string_view text, const TextStyle& style,
                                         int wrapWidth) {
  if (text.empty()) return {};
  const int pixelSize = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 1, 1024);
  const std::string path = style.font ? style.font->path : kDefaultFontPath;
  const int face = style.font ? style.font->faceIndex : 0;
  const int align = WrappedAlignFor(style.align);
  const bool shrink = style.shrinkToFit && wrapWidth > 0;
  const float outlineEm = std::clamp(style.outlineWidth, 0.0f, 1.0f);
  // The key holds the requested font and size, not the fallback or shrunk ones, so a hit skips
  // opening and measuring fonts. Negative wrap widths share the entry for 0, and an outline of
  // 0.08 em is stored as 80.
  const TextKey key{std::string(text),
                    FontKey{path, face, pixelSize, 0},
                    std::max(wrapWidth, 0),
                    align,
                    shrink,
                    static_cast<int>(std::lround(outlineEm * 1000))};
  if (const Texture* kept = entries_.Find(key)) return *kept;

  const std::string utf8(text);
  std::string usedPath = path;
  int usedFace = face;
  // The requested font is probed at full size; if it cannot be opened, face 0 of the default font
  // replaces it, since the face index belonged to the other file.
  if (!OpenFont(path, face, pixelSize) && path != kDefaultFontPath) {
    usedPath = kDefaultFontPath;
    usedFace = 0;
  }
  const int size = shrink ? FittingSize(utf8, usedPath, usedFace, pixelSize, wrapWidth) : pixelSize;
  TTF_Font* font = OpenFont(usedPath, usedFace, size);
  // Nothing is cached here, but a repeated call finds the null handle in fonts_ without reopening
  // the file.
  if (!font) return {};
  const int wrap = std::max(wrapWidth, 0);
  Texture made;
  made.texture = Render(font, utf8, align, wrap, made.width, made.height);
  if (made.texture && outlineEm > 0) {
    // The ring is measured on the size actually drawn, so a shrunk word keeps its proportions.
    made.outlinePx = std::max(1, static_cast<int>(std::lround(outlineEm * size)));
    // At size 30, an outline of 0.1 em gives 3 px, and a wrap of 200 becomes 206 for the ring.
    if (TTF_Font* ringFont = OpenFont(usedPath, usedFace, size, made.outlinePx)) {
      int w = 0;
      int h = 0;
      // The outlined glyphs are 2 px wider each; the wider wrap keeps the same line breaks.
      made.outline = Render(ringFont, utf8, align, wrap > 0 ? wrap + 2 * made.outlinePx : 0, w, h);
    }
    // Keeps outlinePx nonzero only when there is an outline texture; the fill is still usable
    // alone.
    if (!made.outline) made.outlinePx = 0;
  }
  if (!made.texture) {
    // Kept as an empty entry, so the failure is reported once rather than every frame.
    std::cerr << "RENDER: cannot render text \"" << utf8 << "\": " << SDL_GetError() << "\n";
    // Clears the measured size too, which is already set if the surface was rendered but its
    // texture could not be created.
    made = {};
  }
  // The caller gets the same pointers the cache holds and must not destroy them.
  return entries_.Insert(key, made);
}

int TextTextures::FittingSize(const std::string& text, const std::string& path, int face,
                              int pixelSize, int wrapWidth) {
  int size = pixelSize;
  // Widths grow nearly in proportion to the size; a few steps settle any rounding.
  for (int step = 0; step < 4 && size > 1; ++step) {
    TTF_Font* font = OpenFont(path, face, size);
    if (!font) return size;
    int widest = 0;
    size_t start = 0;
    // For "Go home" this measures positions 0 to 2 and 3 to 7, then start becomes 8 and the loop
    // ends. Repeated spaces give empty words, which are skipped.
    while (start <= text.size()) {
      size_t end = text.find_first_of(" \n", start);
      if (end == std::string::npos) end = text.size();
      if (end > start) {
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &w, &h) == 0)
          widest = std::max(widest, w);
      }
      start = end + 1;
    }
    if (widest <= wrapWidth) return size;
    // Scales by the overshoot: size 40 with a widest word of 160 and a wrap of 100 gives 25. The
    // lower bound of 1 matters when the division yields 0.
    size = std::max(1, std::min(size - 1, size * wrapWidth / widest));
  }
  return size;
}

}  // namespace engine
