// A frame kept as the list of its drawing calls, so that only where this frame differs from the
// last one is drawn: calls are compared one for one (or, when calls came or went, those the two
// frames begin and end with), and the pixels the differing calls touch in either frame are
// drawn again from the clear, with every call that reaches them, clipped there. When most calls
// moved up or down by the same whole pixels (the camera lifting over the tower), the frame's
// pixels are moved with them first and only what that does not explain is drawn again; so are
// a picture's pixels when it moved alone (a cloud drifting). Another size or clear colour redraws
// the whole frame.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/Painter.h"

namespace engine {

class SdlPainter;

class FrameRecorder final : public Painter {
 public:
  // `painter` draws the calls later and tells where they reach; it must outlive the recorder.
  explicit FrameRecorder(SdlPainter& painter) : painter_(painter) {}

  // Starts recording a frame cleared to `clear`.
  void Begin(Color clear);
  // A picture alone in its part of the frame that moved by whole pixels: its pixels (the rect
  // `from`) are moved by (dx, dy), and what it uncovers is among the rects.
  struct Move {
    SDL_Rect from{};
    int dx = 0;
    int dy = 0;
  };
  struct Changes {
    int scrollY = 0;
    std::vector<Move> moves;  // done before the rects are drawn; only when not scrolled
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Rect> shown;  // every pixel that changed, merged
  };
  // How to turn `before` (the frame shown last) into this one: move its pixels down by `scrollY`
  // rows (up when negative; the rows uncovered are among the rectangles), or move the pictures
  // of `moves`, then draw `rects` again, merged; the whole frame when too much differs.
  Changes ChangesSince(const FrameRecorder& before) const;
  // Draws the frame's clear and every call that reaches `clip` into the painter, clipped there.
  void Replay(const SDL_Rect& clip) const;

  void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                  float glow) override;
  void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                         float glow, bool flipX, bool flipY) override;
  void PrepareSprite(const Sprite& sprite, float width, float height, bool flipX,
                     bool flipY) override;
  void FillRect(Rect dst, Color color) override;
  void DrawText(std::string_view text, const TextStyle& style, Rect box) override;
  int Width() const override;
  int Height() const override;

 private:
  enum class Kind { Sprite, Fill, Text };
  struct Call {
    Kind kind = Kind::Fill;
    const Sprite* sprite = nullptr;
    std::string path;  // with the pointer: a new sprite at a freed one's address is not it
    Rect dst;
    float degrees = 0;
    Vec2 pivot;
    Color color;
    float glow = 0;
    bool flipX = false;
    bool flipY = false;
    std::string text;
    TextStyle style;
    SDL_Rect bounds{};
    // Its pixels on the frame are those drawing it again would give (see
    // SdlPainter::LastSpriteSettled); known once drawn, kept while it stays the same. A call that
    // is not settled is drawn again even when it has not changed.
    mutable bool settled = false;

    // The same pixels as `other` moved down by `dy` rows.
    bool SameAs(const Call& other, int dy = 0) const;
  };

  // The rectangles that differ from `before` moved down by `dy`, merged, and their area; the
  // whole frame when too much differs.
  // With `moves` given (dy 0 only), pictures alone in their part of the frame that moved are
  // moved there instead of drawn again.
  std::vector<SDL_Rect> DirtySince(const FrameRecorder& before, int dy, long& area,
                                   std::vector<Move>* moves = nullptr) const;
  // Whether calls_[i] is before.calls_[i] moved by whole pixels with nothing else drawn where
  // it was or is; the move when so.
  bool MovedAlone(const FrameRecorder& before, size_t i, Move& move) const;
  // The move most calls made since `before`, in whole rows; 0 when none is shared by enough.
  int SharedMoveSince(const FrameRecorder& before) const;

  SdlPainter& painter_;
  Color clear_;
  int width_ = 0;
  int height_ = 0;
  std::vector<Call> calls_;
};

}  // namespace engine
