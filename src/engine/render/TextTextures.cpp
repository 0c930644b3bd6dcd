// Opening fonts and rendering text into textures.
#include "engine/render/TextTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace engine {
namespace {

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

}  // namespace

TextTextures::TextTextures(SDL_Renderer* renderer) : renderer_(renderer) {}

TextTextures::~TextTextures() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture.texture) SDL_DestroyTexture(entry.texture.texture);
  }
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

TTF_Font* TextTextures::OpenFont(const std::string& path, int face, int pixelSize) {
  const FontKey key{path, face, pixelSize};
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Sizes are points at 72 dpi, which makes them pixels.
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, face);
  if (!font && badFonts_.insert(path + "#" + std::to_string(face)).second)
    std::cerr << "RENDER: font " << path << " face " << face << ": " << TTF_GetError() << "\n";
  fonts_.emplace(key, font);
  return font;
}

TextTextures::Texture TextTextures::Find(std::string_view text, const TextStyle& style,
                                         int wrapWidth) {
  if (text.empty()) return {};
  const int pixelSize = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 1, 1024);
  const std::string path = style.font ? style.font->path : kDefaultFontPath;
  const int face = style.font ? style.font->faceIndex : 0;
  const int align = WrappedAlignFor(style.align);
  const bool shrink = style.shrinkToFit && wrapWidth > 0;
  const TextKey key{std::string(text), FontKey{path, face, pixelSize}, std::max(wrapWidth, 0),
                    align, shrink};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUse = ++uses_;
    return it->second.texture;
  }

  const std::string utf8(text);
  std::string usedPath = path;
  int usedFace = face;
  if (!OpenFont(path, face, pixelSize) && path != kDefaultFontPath) {
    usedPath = kDefaultFontPath;
    usedFace = 0;
  }
  const int size = shrink ? FittingSize(utf8, usedPath, usedFace, pixelSize, wrapWidth) : pixelSize;
  TTF_Font* font = OpenFont(usedPath, usedFace, size);
  if (!font) return {};
  TTF_SetFontWrappedAlign(font, align);
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), SDL_Color{255, 255, 255, 255},
                                     static_cast<Uint32>(std::max(wrapWidth, 0)));
  Texture made;
  if (surface) {
    made = {SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
  }
  if (made.texture) {
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  } else {
    // Kept as an empty entry, so the failure is reported once rather than every frame.
    std::cerr << "RENDER: cannot render text \"" << utf8 << "\": " << SDL_GetError() << "\n";
    made = {};
  }
  EvictIfFull();
  entries_.emplace(key, Entry{made, ++uses_});
  return made;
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
    size = std::max(1, std::min(size - 1, size * wrapWidth / widest));
  }
  return size;
}

void TextTextures::EvictIfFull() {
  if (entries_.size() < kMaxEntries) return;
  auto oldest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
  if (oldest->second.texture.texture) SDL_DestroyTexture(oldest->second.texture.texture);
  entries_.erase(oldest);
}

}  // namespace engine
