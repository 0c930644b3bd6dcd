// Opening fonts and rendering text into surfaces.
#include "engine/render/TextSurfaces.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/render/PixelOps.h"

namespace engine {
namespace {

Uint8 Channel(Uint32 packed, int shift) {
  return static_cast<Uint8>(packed >> shift);
}

// The alpha of an ARGB8888 surface at (x, y), 0 outside it.
Uint8 AlphaAt(const SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                    static_cast<ptrdiff_t>(y) * s->pitch);
  return static_cast<Uint8>(row[x] >> 24);
}

// The glyph coverage `fill` in colour `fillRgba` over `ring` (placed at -ringPx, -ringPx) in
// `ringRgba`, composed as one layer drawn over another would be ("over", straight alpha), and
// cut to the pixels with any ink. Null when nothing is inked. `offset` receives the cut's
// position in the fill's coordinates.
SDL_Surface* ComposeInk(const SDL_Surface* fill, Uint32 fillRgba, const SDL_Surface* ring,
                        int ringPx, Uint32 ringRgba, SDL_Point& offset) {
  const int left = ring ? -ringPx : 0;
  const int top = ring ? -ringPx : 0;
  const int right = std::max(fill->w, ring ? ring->w - ringPx : 0);
  const int bottom = std::max(fill->h, ring ? ring->h - ringPx : 0);
  const float ringAlpha = Channel(ringRgba, 0) / 255.0f;
  auto coverage = [&](int x, int y, float& f, float& o) {
    f = AlphaAt(fill, x, y) / 255.0f;
    o = ring ? AlphaAt(ring, x + ringPx, y + ringPx) / 255.0f * ringAlpha : 0;
  };
  // The ink's bounds first, so only they are allocated.
  int x0 = right;
  int y0 = bottom;
  int x1 = left - 1;
  int y1 = top - 1;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      float f = 0;
      float o = 0;
      coverage(x, y, f, o);
      if (f > 0 || o > 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < x0) return nullptr;
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, x1 - x0 + 1, y1 - y0 + 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const float fr = Channel(fillRgba, 24);
  const float fg = Channel(fillRgba, 16);
  const float fb = Channel(fillRgba, 8);
  const float rr = Channel(ringRgba, 24);
  const float rg = Channel(ringRgba, 16);
  const float rb = Channel(ringRgba, 8);
  for (int y = y0; y <= y1; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) +
                                          static_cast<ptrdiff_t>(y - y0) * out->pitch);
    for (int x = x0; x <= x1; ++x) {
      float f = 0;
      float o = 0;
      coverage(x, y, f, o);
      const float a = f + o * (1 - f);
      Uint32 pixel = 0;
      if (a > 0) {
        const float under = o * (1 - f) / a;
        const float over = f / a;
        auto mix = [&](float fillC, float ringC) {
          return static_cast<Uint32>(
              std::lround(std::clamp(fillC * over + ringC * under, 0.0f, 255.0f)));
        };
        pixel = static_cast<Uint32>(std::lround(a * 255)) << 24 | mix(fr, rr) << 16 |
                mix(fg, rg) << 8 | mix(fb, rb);
      }
      row[x - x0] = pixel;
    }
  }
  offset = {x0, y0};
  return out;
}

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

size_t SurfaceBytes(const SDL_Surface* s) {
  return s ? static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) : 0;
}

// A run-length encoded copy keeps its plain pixels too, and its runs take about as much again.
size_t InkBytes(const TextSurfaces::Ink& t) {
  return SurfaceBytes(t.pixels) + 2 * SurfaceBytes(t.fast);
}

void Release(TextSurfaces::Ink& t) {
  if (t.pixels) SDL_FreeSurface(t.pixels);
  if (t.fast) SDL_FreeSurface(t.fast);
  t = {};
}

}  // namespace

TextSurfaces::TextSurfaces() : entries_(kMaxEntries, Release, InkBytes, kMaxBytes) {}

TextSurfaces::~TextSurfaces() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
}

TTF_Font* TextSurfaces::OpenFont(const std::string& path, int face, int pixelSize, int outlinePx) {
  const FontKey key{path, face, pixelSize, outlinePx};
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Sizes are points at 72 dpi, which makes them pixels. The outline is a setting of the open
  // font, so each width has its own handle.
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, face);
  if (!font && badFonts_.insert(path + "#" + std::to_string(face)).second)
    std::cerr << "RENDER: font " << path << " face " << face << ": " << TTF_GetError() << "\n";
  if (font && outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
  fonts_.emplace(key, font);
  return font;
}

SDL_Surface* TextSurfaces::Render(TTF_Font* font, const std::string& utf8, int align,
                                  int wrapWidth) {
  TTF_SetFontWrappedAlign(font, align);
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
      font, utf8.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    surface = converted;
  }
  return surface;
}

TextSurfaces::Ink TextSurfaces::Find(std::string_view text, const TextStyle& style, int wrapWidth) {
  if (text.empty()) return {};
  const int pixelSize = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 1, 1024);
  const std::string path = style.font ? style.font->path : kDefaultFontPath;
  const int face = style.font ? style.font->faceIndex : 0;
  const int align = WrappedAlignFor(style.align);
  const bool shrink = style.shrinkToFit && wrapWidth > 0;
  const float outlineEm = std::clamp(style.outlineWidth, 0.0f, 1.0f);
  const bool outlined = outlineEm > 0 && style.outlineColor.a > 0;
  // The fill is drawn at full alpha into the picture; the outline keeps its share of it.
  const float fillAlpha = std::max(style.color.a, 1e-6f);
  Color ringColour = style.outlineColor;
  ringColour.a = outlined ? std::min(1.0f, style.outlineColor.a / fillAlpha) : 0;
  Color fillColour = style.color;
  fillColour.a = 1;
  const TextKey key{std::string(text),
                    FontKey{path, face, pixelSize, 0},
                    std::max(wrapWidth, 0),
                    align,
                    shrink,
                    outlined ? static_cast<int>(std::lround(outlineEm * 1000)) : 0,
                    PixelTint::From(fillColour).Packed(),
                    outlined ? PixelTint::From(ringColour).Packed() : 0};
  if (const Ink* kept = entries_.Find(key)) return *kept;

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
  const int wrap = std::max(wrapWidth, 0);
  SDL_Surface* fill = Render(font, utf8, align, wrap);
  SDL_Surface* ring = nullptr;
  int ringPx = 0;
  if (fill && outlined) {
    // The ring is measured on the size actually drawn, so a shrunk word keeps its proportions.
    ringPx = std::max(1, static_cast<int>(std::lround(outlineEm * size)));
    if (TTF_Font* ringFont = OpenFont(usedPath, usedFace, size, ringPx)) {
      // The outlined glyphs are 2 px wider each; the wider wrap keeps the same line breaks.
      ring = Render(ringFont, utf8, align, wrap > 0 ? wrap + 2 * ringPx : 0);
    }
  }
  Ink made;
  if (fill) {
    made.layoutWidth = fill->w;
    made.layoutHeight = fill->h;
    made.pixelSize = size;
    made.lineSkip = std::max(1, TTF_FontLineSkip(font));
    // Every line after the first adds one line skip to the first line's height.
    made.lines =
        1 + std::max(
                0, static_cast<int>(std::lround(static_cast<float>(fill->h - TTF_FontHeight(font)) /
                                                static_cast<float>(made.lineSkip))));
    SDL_Point offset{0, 0};
    if (SDL_Surface* ink = ComposeInk(fill, PixelTint::From(fillColour).Packed(), ring, ringPx,
                                      PixelTint::From(ringColour).Packed(), offset)) {
      made.pixels = ink;
      made.width = ink->w;
      made.height = ink->h;
      made.offsetX = offset.x;
      made.offsetY = offset.y;
      made.fast = SDL_DuplicateSurface(ink);
      if (made.fast) {
        SDL_SetSurfaceBlendMode(made.fast, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(made.fast, 1);
      }
    }
  } else {
    // Kept as an empty entry, so the failure is reported once rather than every frame.
    std::cerr << "RENDER: cannot render text \"" << utf8 << "\": " << SDL_GetError() << "\n";
  }
  if (fill) SDL_FreeSurface(fill);
  if (ring) SDL_FreeSurface(ring);
  return entries_.Insert(key, made);
}

int TextSurfaces::FittingSize(const std::string& text, const std::string& path, int face,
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

}  // namespace engine
