// A backend that wraps another and notes every text drawn in the frame (text, style, box) before
// passing it on, or holds texts back: tests read what was shown and render the frame without it.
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
};

class TextRecordingBackend final : public VideoBackend {
 public:
  explicit TextRecordingBackend(std::unique_ptr<VideoBackend> inner);

  // The texts drawn since the last Begin, in drawing order (also those held back).
  const std::vector<DrawnText>& texts() const { return painter_.texts; }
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
    bool hold = false;

   private:
    VideoBackend& inner_;
  };

  std::unique_ptr<VideoBackend> inner_;
  RecordingPainter painter_;
};

}  // namespace engine
