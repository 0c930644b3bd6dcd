// A frame kept as the list of its drawing calls, so that only where this frame differs from the
// last one is drawn: calls are compared one for one (or, when calls came or went, those the two
// frames begin and end with), and the pixels the differing calls touch in either frame are
// drawn again from the clear, with every call that reaches them, clipped there. Another size or
// clear colour redraws the whole frame.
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
  // The rectangles of the frame that differ from `before` (the frame shown last), merged; the
  // whole frame when too much differs.
  std::vector<SDL_Rect> ChangesSince(const FrameRecorder& before) const;
  // Draws the frame's clear and every call that reaches `clip` into the painter, clipped there.
  void Replay(const SDL_Rect& clip) const;

  void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                  float glow) override;
  void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                         float glow, bool flipX, bool flipY) override;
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

    bool SameAs(const Call& other) const;
  };

  SdlPainter& painter_;
  Color clear_;
  int width_ = 0;
  int height_ = 0;
  std::vector<Call> calls_;
};

}  // namespace engine
