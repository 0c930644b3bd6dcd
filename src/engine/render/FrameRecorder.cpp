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

// Moving the frame costs about as much as drawing this share of it again.
constexpr float kScrollCost = 0.25f;
// Moving a picture's pixels costs about this share of drawing it again.
constexpr long kMoveCostShare = 4;
// A move is tried when at least this many calls made it.
constexpr int kFewestMoved = 4;

long FloorOf(float v) {
  return static_cast<long>(std::floor(v));
}

// The same place, `b` moved down by `dy` rows. Unmoved it must be exact; moved, within a small
// part of a pixel, which the float arithmetic of a moved camera leaves.
bool Same(const Rect& a, const Rect& b, int dy) {
  if (dy == 0) return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  constexpr float kNear = 1.0f / 256;
  return a.x == b.x && std::abs(a.y - (b.y + static_cast<float>(dy))) < kNear &&
         a.width == b.width && a.height == b.height;
}

// The same whole pixels: the painter places an unturned box at its floor and drops the fractions
// of its size, so a box drifting by a fraction of a pixel draws the same until it crosses one.
bool SamePixels(const Rect& a, const Rect& b, int dy) {
  return FloorOf(a.x) == FloorOf(b.x) && FloorOf(a.y) == FloorOf(b.y) + dy &&
         static_cast<long>(a.width) == static_cast<long>(b.width) &&
         static_cast<long>(a.height) == static_cast<long>(b.height);
}

// Colours are drawn as bytes: a colour easing by less than a step draws the same.
bool SameBytes(Color a, Color b) {
  return PixelTint::From(a).Packed() == PixelTint::From(b).Packed();
}

SDL_Rect Moved(SDL_Rect r, int dx, int dy) {
  r.x += dx;
  r.y += dy;
  return r;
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

bool FrameRecorder::Call::SameAs(const Call& o, int dy) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Kind::Sprite: {
      // A glow's strength follows the tint's own alpha, not its byte.
      if (glow > 0 ? !(color == o.color) : !SameBytes(color, o.color)) return false;
      // A turned picture is sampled at the exact place, and a glow's light box has its own
      // rounding, so those must not have moved at all.
      const bool exactly = IsTurned(degrees) || glow > 0;
      const bool placed = exactly ? Same(dst, o.dst, dy) : SamePixels(dst, o.dst, dy);
      return placed && sprite == o.sprite && path == o.path && degrees == o.degrees &&
             pivot.x == o.pivot.x && pivot.y == o.pivot.y && glow == o.glow && flipX == o.flipX &&
             flipY == o.flipY;
    }
    case Kind::Text:
      if (!(color == o.color)) return false;
      // Placed at whole pixels: the same ink in the same place is the same text.
      return text == o.text && SameStyle(style, o.style) && bounds.x == o.bounds.x &&
             bounds.y == o.bounds.y + dy &&
             static_cast<long>(dst.width) == static_cast<long>(o.dst.width);
    case Kind::Fill:
      return SameBytes(color, o.color) && SamePixels(dst, o.dst, dy);
  }
  return false;
}

void FrameRecorder::Begin(Color clear) {
  clear_ = clear;
  width_ = painter_.Width();
  height_ = painter_.Height();
  calls_.clear();
}

FrameRecorder::Changes FrameRecorder::ChangesSince(const FrameRecorder& before) const {
  const SDL_Rect frame{0, 0, width_, height_};
  if (before.width_ != width_ || before.height_ != height_ || !SameBytes(before.clear_, clear_))
    return {0, {}, {frame}, {frame}};
  long area = 0;
  Changes changes;
  changes.rects = DirtySince(before, 0, area, &changes.moves);
  if (const int dy = SharedMoveSince(before); dy != 0) {
    const long frameArea = static_cast<long>(width_) * height_;
    long movedArea = 0;
    std::vector<SDL_Rect> moved = DirtySince(before, dy, movedArea);
    if (static_cast<float>(movedArea) + kScrollCost * static_cast<float>(frameArea) <
        static_cast<float>(area))
      return {dy, {}, std::move(moved), {frame}};
  }
  changes.shown = changes.rects;
  for (const Move& m : changes.moves) {
    const SDL_Rect to = Moved(m.from, m.dx, m.dy);
    SDL_Rect both;
    SDL_UnionRect(&m.from, &to, &both);
    changes.shown.push_back(both);
  }
  changes.shown = Merged(std::move(changes.shown));
  return changes;
}

std::vector<SDL_Rect> FrameRecorder::DirtySince(const FrameRecorder& before, int dy, long& area,
                                                std::vector<Move>* moves) const {
  if (moves) moves->clear();
  const SDL_Rect frame{0, 0, width_, height_};
  std::vector<SDL_Rect> changed;
  auto add = [&](const SDL_Rect& r) {
    SDL_Rect inside;
    if (SDL_IntersectRect(&r, &frame, &inside)) changed.push_back(inside);
  };
  // What moving the pixels of `r` by (mx, my) uncovers of it: a column and a row.
  auto addUncovered = [&](const SDL_Rect& r, int mx, int my) {
    if (mx > 0) add({r.x, r.y, mx, r.h});
    if (mx < 0) add({r.x + r.w + mx, r.y, -mx, r.h});
    if (my > 0) add({r.x, r.y, r.w, my});
    if (my < 0) add({r.x, r.y + r.h + my, r.w, -my});
  };
  addUncovered(frame, 0, dy);
  const std::vector<Call>& old = before.calls_;
  if (old.size() == calls_.size()) {
    // Call for call: where a call differs, where it was (moved with the frame) and where it is.
    for (size_t i = 0; i < calls_.size(); ++i) {
      if (old[i].settled && calls_[i].SameAs(old[i], dy)) {
        calls_[i].settled = true;
        continue;
      }
      Move move;
      if (moves && dy == 0 && MovedAlone(before, i, move)) {
        addUncovered(move.from, move.dx, move.dy);
        moves->push_back(move);
        calls_[i].settled = true;
        continue;
      }
      add(Moved(old[i].bounds, 0, dy));
      add(calls_[i].bounds);
    }
  } else {
    // The calls both frames begin and end with are the same; whatever lies between them, in
    // either frame (moved, changed, come or gone), is drawn again where it reaches.
    auto kept = [&](size_t now, size_t then) {
      if (!old[then].settled || !calls_[now].SameAs(old[then], dy)) return false;
      calls_[now].settled = true;
      return true;
    };
    size_t head = 0;
    while (head < old.size() && head < calls_.size() && kept(head, head)) ++head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < calls_.size() - head &&
           kept(calls_.size() - 1 - tail, old.size() - 1 - tail))
      ++tail;
    for (size_t i = head; i + tail < old.size(); ++i) add(Moved(old[i].bounds, 0, dy));
    for (size_t i = head; i + tail < calls_.size(); ++i) add(calls_[i].bounds);
  }
  changed = Merged(std::move(changed));
  area = 0;
  for (const SDL_Rect& r : changed) area += static_cast<long>(r.w) * r.h;
  if (moves) {
    for (const Move& m : *moves) area += static_cast<long>(m.from.w) * m.from.h / kMoveCostShare;
  }
  if (changed.size() > kMaxRects ||
      static_cast<float>(area) > kMostOfTheFrame * static_cast<float>(width_) * height_) {
    area = static_cast<long>(width_) * height_;
    if (moves) moves->clear();
    return {frame};
  }
  return changed;
}

bool FrameRecorder::MovedAlone(const FrameRecorder& before, size_t i, Move& move) const {
  const Call& now = calls_[i];
  const Call& then = before.calls_[i];
  // The same picture or fill, unturned and without a glow, drawn last from the picture it stays
  // drawn from, so its pixels are the same.
  if (!then.settled || now.kind != then.kind || now.kind == Kind::Text ||
      now.sprite != then.sprite || now.path != then.path || IsTurned(now.degrees) ||
      IsTurned(then.degrees) || now.glow > 0 || then.glow > 0 || now.flipX != then.flipX ||
      now.flipY != then.flipY || !SameBytes(now.color, then.color))
    return false;
  move.dx = static_cast<int>(FloorOf(now.dst.x) - FloorOf(then.dst.x));
  move.dy = static_cast<int>(FloorOf(now.dst.y) - FloorOf(then.dst.y));
  move.from = then.bounds;
  // The same whole-pixel picture, wholly inside the frame before and after.
  const SDL_Rect dest = Moved(then.bounds, move.dx, move.dy);
  const SDL_Rect frame{0, 0, width_, height_};
  auto inside = [&frame](const SDL_Rect& r) {
    return r.x > 0 && r.y > 0 && r.x + r.w < frame.w && r.y + r.h < frame.h;
  };
  if (static_cast<long>(now.dst.width) != static_cast<long>(then.dst.width) ||
      static_cast<long>(now.dst.height) != static_cast<long>(then.dst.height) ||
      !inside(then.bounds) || !inside(dest) || !inside(now.bounds))
    return false;
  // Nothing else drawn, in either frame, where the picture was or is.
  SDL_Rect reach;
  SDL_UnionRect(&then.bounds, &dest, &reach);
  SDL_UnionRect(&reach, &now.bounds, &reach);
  for (const std::vector<Call>* calls : {&calls_, &before.calls_}) {
    for (size_t j = 0; j < calls->size(); ++j) {
      if (j != i && Touch((*calls)[j].bounds, reach)) return false;
    }
  }
  return true;
}

int FrameRecorder::SharedMoveSince(const FrameRecorder& before) const {
  // Calls at the same index of the same picture (or fill), size and column that moved up or
  // down.
  std::vector<int> moves;
  const size_t n = std::min(calls_.size(), before.calls_.size());
  for (size_t i = 0; i < n; ++i) {
    const Call& now = calls_[i];
    const Call& then = before.calls_[i];
    if (now.kind != then.kind || now.kind == Kind::Text || now.sprite != then.sprite ||
        FloorOf(now.dst.x) != FloorOf(then.dst.x) ||
        static_cast<long>(now.dst.height) != static_cast<long>(then.dst.height))
      continue;
    const long dy = FloorOf(now.dst.y) - FloorOf(then.dst.y);
    if (dy != 0 && std::abs(dy) < height_) moves.push_back(static_cast<int>(dy));
  }
  if (static_cast<int>(moves.size()) < kFewestMoved) return 0;
  // The most common move.
  std::sort(moves.begin(), moves.end());
  int best = 0;
  int bestCount = 0;
  for (size_t i = 0; i < moves.size();) {
    size_t j = i;
    while (j < moves.size() && moves[j] == moves[i]) ++j;
    if (static_cast<int>(j - i) > bestCount) {
      best = moves[i];
      bestCount = static_cast<int>(j - i);
    }
    i = j;
  }
  return bestCount >= kFewestMoved ? best : 0;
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
        c.settled = painter_.LastSpriteSettled();
        break;
      case Kind::Fill:
        painter_.FillRect(c.dst, c.color);
        c.settled = true;
        break;
      case Kind::Text:
        painter_.DrawText(c.text, c.style, c.dst);
        c.settled = true;
        break;
    }
  }
  painter_.Settle();
  SDL_SetClipRect(target, nullptr);
}

void FrameRecorder::PrepareSprite(const Sprite& sprite, float width, float height, bool flipX,
                                  bool flipY) {
  // Nothing is drawn, so there is nothing to record.
  painter_.PrepareSprite(sprite, width, height, flipX, flipY);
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
