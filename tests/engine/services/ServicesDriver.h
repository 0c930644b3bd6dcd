// Helpers for the services tests: input in the next frame (the application runs its services
// once per frame), and a recording painter for what the overlays draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/render/Painter.h"
#include "engine/services/Services.h"

namespace engine::servicestest {

// A tap of the primary pointer at `p` in the next frame.
inline void TapAt(Application& app, Vec2 p) {
  app.input().PointerDown(p);
  app.input().PointerUp(p);
  app.StepFrame();
}

inline void PressBack(Application& app) {
  app.input().KeyDown(Key::Escape);
  app.input().KeyUp(Key::Escape);
  app.StepFrame();
}

inline Vec2 Centre(Rect r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

class TextPainter : public Painter {
 public:
  struct Call {
    std::string text;  // "fill" for rectangles
    Rect rect;
  };

  void DrawSprite(const Sprite&, Rect, float, Vec2, Color, float) override {}
  void FillRect(Rect dst, Color) override { calls.push_back({"fill", dst}); }
  void DrawText(std::string_view text, const TextStyle&, Rect box) override {
    calls.push_back({std::string(text), box});
  }
  int Width() const override { return width; }
  int Height() const override { return height; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.text != "fill") out.push_back(c.text);
    return out;
  }
  // Index of the first text call equal to `text`, or -1.
  int IndexOf(const std::string& text) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].text == text) return static_cast<int>(i);
    return -1;
  }

  std::vector<Call> calls;
  int width = 640;
  int height = 1136;
};

}  // namespace engine::servicestest
