// Merging changed rectangles into bands of rows, and the ring of rows a frame texture keeps.
#include "engine/render/TextureRows.h"

#include <algorithm>

namespace engine {

std::vector<RowBand> RowBandsToUpload(const std::vector<SDL_Rect>& changed, int height) {
  std::vector<RowBand> rows;
  rows.reserve(changed.size());
  for (const SDL_Rect& r : changed) {
    const int top = std::max(r.y, 0);
    const int bottom = std::min(r.y + r.h, height);
    if (r.w > 0 && bottom > top) rows.push_back({top, bottom - top});
  }
  std::sort(rows.begin(), rows.end(), [](RowBand a, RowBand b) { return a.y < b.y; });
  std::vector<RowBand> merged;
  for (RowBand band : rows) {
    if (!merged.empty() && band.y <= merged.back().y + merged.back().h) {
      RowBand& last = merged.back();
      last.h = std::max(last.y + last.h, band.y + band.h) - last.y;
    } else {
      merged.push_back(band);
    }
  }
  return merged;
}

void TextureRows::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  start_ = 0;
}

void TextureRows::Scroll(int dy) {
  if (height_ <= 0) return;
  // Frame row r now holds what row r - dy held.
  start_ = ((start_ - dy) % height_ + height_) % height_;
}

void TextureRows::AddSpans(int y, int h, int x, int w, std::vector<Span>& out) const {
  const int textureY = (y + start_) % height_;
  const int before = std::min(h, height_ - textureY);
  out.push_back({y, textureY, before, x, w});
  if (before < h) out.push_back({y + before, 0, h - before, x, w});
}

std::vector<TextureRows::Span> TextureRows::Uploads(const std::vector<SDL_Rect>& changed,
                                                    bool wholeRows) const {
  std::vector<Span> uploads;
  if (wholeRows) {
    for (const RowBand& band : RowBandsToUpload(changed, height_))
      AddSpans(band.y, band.h, 0, width_, uploads);
    return uploads;
  }
  const SDL_Rect frame{0, 0, width_, height_};
  for (const SDL_Rect& r : changed) {
    SDL_Rect inside;
    if (SDL_IntersectRect(&r, &frame, &inside))
      AddSpans(inside.y, inside.h, inside.x, inside.w, uploads);
  }
  return uploads;
}

std::vector<TextureRows::Span> TextureRows::Shown() const {
  std::vector<Span> shown;
  if (height_ > 0) AddSpans(0, height_, 0, width_, shown);
  return shown;
}

}  // namespace engine
