// A backend that wraps another and notes every text drawn in the frame (text, style, box) and
// the boxes of the pictures drawn around them, before passing them on, or holds texts back:
// tests read what was shown, what was drawn over it, and render the frame without the texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/VideoBackend.h"

namespace engine {

struct DrawnText {
  std::string text;
  TextStyle style;
  Rect box;
  int order = 0;  // place among all the frame's drawing calls
};

// A sprite or rectangle: its box on screen (unrotated), its alpha and the picture drawn.
struct DrawnBox {
  Rect box;
  float alpha = 1;
  int order = 0;
  const Sprite* sprite = nullptr;  // which picture; none for a rectangle
};

class TextRecordingBackend final : public VideoBackend {
 public:
  explicit TextRecordingBackend(std::unique_ptr<VideoBackend> inner);

  // The texts drawn since the last Begin, in drawing order (also those held back).
  const std::vector<DrawnText>& texts() const { return painter_.texts; }
  // The sprites and rectangles drawn since the last Begin, in drawing order.
  const std::vector<DrawnBox>& boxes() const { return painter_.boxes; }
  // While set, texts are noted but not drawn.
  void SetHoldTexts(bool hold) { painter_.hold = hold; }
  VideoBackend& inner() { return *inner_; }

  VideoBackendKind Kind() const override { return inner_->Kind(); }
  void Begin(Color clear) override;
  void End() override { inner_->End(); }
  Painter& painter() override { return painter_; }
  int Width() const override { return inner_->Width(); }
  int Height() const override { return inner_->Height(); }
  void Resize(int width, int height) override { inner_->Resize(width, height); }
  bool SavePNG(const std::string& path) override { return inner_->SavePNG(path); }
  bool PollEvents(Input& input, Screen& screen) override {
    return inner_->PollEvents(input, screen);
  }

 private:
  class RecordingPainter final : public Painter {
   public:
    explicit RecordingPainter(VideoBackend& inner) : inner_(inner) {}
    void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                    float glow) override;
    void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                           float glow, bool flipX, bool flipY) override;
    void FillRect(Rect dst, Color color) override;
    void DrawText(std::string_view text, const TextStyle& style, Rect box) override;
    int Width() const override { return inner_.painter().Width(); }
    int Height() const override { return inner_.painter().Height(); }

    std::vector<DrawnText> texts;
    std::vector<DrawnBox> boxes;
    int calls = 0;
    bool hold = false;

   private:
    VideoBackend& inner_;
  };

  std::unique_ptr<VideoBackend> inner_;
  RecordingPainter painter_;
};

}  // namespace engine
