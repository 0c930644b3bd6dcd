#include "engine/render/FrameRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PixelOps.h"
#include "engine/render/SdlPainter.h"

namespace engine {
namespace {

// Past this share of the frame, or this many separate rectangles, the whole frame is redrawn.
constexpr float kMostOfTheFrame = 0.6f;
constexpr size_t kMaxRects = 24;

bool Same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The same whole pixels: the painter places an unturned box at its floor and drops the fractions
// of its size, so a box drifting by a fraction of a pixel draws the same until it crosses one.
bool SamePixels(const Rect& a, const Rect& b) {
  auto floor = [](float v) { return static_cast<long>(std::floor(v)); };
  return floor(a.x) == floor(b.x) && floor(a.y) == floor(b.y) &&
         static_cast<long>(a.width) == static_cast<long>(b.width) &&
         static_cast<long>(a.height) == static_cast<long>(b.height);
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.pixelSize == b.pixelSize && a.color == b.color &&
         a.align == b.align && a.shrinkToFit == b.shrinkToFit && a.outlineColor == b.outlineColor &&
         a.outlineWidth == b.outlineWidth;
}

bool Touch(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Joins touching rectangles until none touch.
std::vector<SDL_Rect> Merged(std::vector<SDL_Rect> rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (!Touch(rects[i], rects[j])) continue;
        SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
  return rects;
}

}  // namespace

bool FrameRecorder::Call::SameAs(const Call& o) const {
  if (kind != o.kind || !(color == o.color)) return false;
  switch (kind) {
    case Kind::Sprite: {
      // A turned picture is sampled at the exact place, and a glow's light box has its own
      // rounding, so those must not have moved at all.
      const bool exactly = IsTurned(degrees) || glow > 0;
      const bool placed = exactly ? Same(dst, o.dst) : SamePixels(dst, o.dst);
      return placed && sprite == o.sprite && path == o.path && degrees == o.degrees &&
             pivot.x == o.pivot.x && pivot.y == o.pivot.y && glow == o.glow && flipX == o.flipX &&
             flipY == o.flipY;
    }
    case Kind::Text:
      // Placed at whole pixels: the same ink in the same place is the same text.
      return text == o.text && SameStyle(style, o.style) && bounds.x == o.bounds.x &&
             bounds.y == o.bounds.y &&
             static_cast<long>(dst.width) == static_cast<long>(o.dst.width);
    case Kind::Fill:
      return SamePixels(dst, o.dst);
  }
  return false;
}

void FrameRecorder::Begin(Color clear) {
  clear_ = clear;
  width_ = painter_.Width();
  height_ = painter_.Height();
  calls_.clear();
}

std::vector<SDL_Rect> FrameRecorder::ChangesSince(const FrameRecorder& before) const {
  const SDL_Rect frame{0, 0, width_, height_};
  if (before.width_ != width_ || before.height_ != height_ || !(before.clear_ == clear_))
    return {frame};
  std::vector<SDL_Rect> changed;
  auto add = [&](const SDL_Rect& r) {
    SDL_Rect inside;
    if (SDL_IntersectRect(&r, &frame, &inside)) changed.push_back(inside);
  };
  const std::vector<Call>& old = before.calls_;
  if (old.size() == calls_.size()) {
    // Call for call: where a call differs, where it was and where it is now.
    for (size_t i = 0; i < calls_.size(); ++i) {
      if (calls_[i].SameAs(old[i])) continue;
      add(old[i].bounds);
      add(calls_[i].bounds);
    }
  } else {
    // The calls both frames begin and end with are the same; whatever lies between them, in
    // either frame (moved, changed, come or gone), is drawn again where it reaches.
    size_t head = 0;
    while (head < old.size() && head < calls_.size() && calls_[head].SameAs(old[head])) ++head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < calls_.size() - head &&
           calls_[calls_.size() - 1 - tail].SameAs(old[old.size() - 1 - tail]))
      ++tail;
    for (size_t i = head; i + tail < old.size(); ++i) add(old[i].bounds);
    for (size_t i = head; i + tail < calls_.size(); ++i) add(calls_[i].bounds);
  }
  changed = Merged(std::move(changed));
  long area = 0;
  for (const SDL_Rect& r : changed) area += static_cast<long>(r.w) * r.h;
  if (changed.size() > kMaxRects ||
      static_cast<float>(area) > kMostOfTheFrame * static_cast<float>(width_) * height_)
    return {frame};
  return changed;
}

void FrameRecorder::Replay(const SDL_Rect& clip) const {
  SDL_Surface* target = painter_.target();
  if (!target) return;
  SDL_SetClipRect(target, &clip);
  painter_.BeginFrame(clear_);
  for (const Call& c : calls_) {
    if (!Touch(c.bounds, clip)) continue;
    switch (c.kind) {
      case Kind::Sprite:
        painter_.DrawSpriteFlipped(*c.sprite, c.dst, c.degrees, c.pivot, c.color, c.glow, c.flipX,
                                   c.flipY);
        break;
      case Kind::Fill:
        painter_.FillRect(c.dst, c.color);
        break;
      case Kind::Text:
        painter_.DrawText(c.text, c.style, c.dst);
        break;
    }
  }
  painter_.Settle();
  SDL_SetClipRect(target, nullptr);
}

void FrameRecorder::DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                               Color tint, float glow) {
  DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, false, false);
}

void FrameRecorder::DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot,
                                      Color tint, float glow, bool flipX, bool flipY) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(tint.a > 0)) return;
  Call c;
  c.kind = Kind::Sprite;
  c.sprite = &sprite;
  c.path = sprite.path;
  c.dst = dst;
  c.degrees = degrees;
  c.pivot = pivot;
  c.color = tint;
  c.glow = glow;
  c.flipX = flipX;
  c.flipY = flipY;
  c.bounds = painter_.SpriteBounds(dst, degrees, pivot, glow);
  calls_.push_back(std::move(c));
}

void FrameRecorder::FillRect(Rect dst, Color color) {
  if (!(dst.width > 0) || !(dst.height > 0) || !(color.a > 0)) return;
  Call c;
  c.dst = dst;
  c.color = color;
  c.bounds = painter_.SpriteBounds(dst, 0, {0, 0}, 0);
  calls_.push_back(std::move(c));
}

void FrameRecorder::DrawText(std::string_view text, const TextStyle& style, Rect box) {
  if (!(style.color.a > 0) || text.empty()) return;
  Call c;
  c.kind = Kind::Text;
  c.dst = box;
  c.text = std::string(text);
  c.style = style;
  c.bounds = painter_.TextBounds(text, style, box);
  calls_.push_back(std::move(c));
}

int FrameRecorder::Width() const {
  return painter_.Width();
}

int FrameRecorder::Height() const {
  return painter_.Height();
}

}  // namespace engine
