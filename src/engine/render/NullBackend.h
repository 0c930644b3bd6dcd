// A backend that draws nothing, for runs nobody watches (the bot simulator). Its painter accepts
// every call and reports the screen size, so layout code runs unchanged.
#pragma once

#include "engine/render/VideoBackend.h"

namespace engine {

class NullBackend final : public VideoBackend {
 public:
  explicit NullBackend(const Screen& screen);

  VideoBackendKind Kind() const override { return VideoBackendKind::None; }
  void Begin(Color) override {}
  void End() override {}
  Painter& painter() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Resize(int width, int height) override;
  bool SavePNG(const std::string& path) override;
  bool PollEvents(Input&, Screen&) override { return true; }

 private:
  class NullPainter final : public Painter {
   public:
    explicit NullPainter(const NullBackend& owner) : owner_(owner) {}
    void DrawSprite(const Sprite&, Rect, float, Vec2, Color, float) override {}
    void FillRect(Rect, Color) override {}
    void DrawText(std::string_view, const TextStyle&, Rect) override {}
    int Width() const override { return owner_.width_; }
    int Height() const override { return owner_.height_; }

   private:
    const NullBackend& owner_;
  };

  int width_;
  int height_;
  NullPainter painter_{*this};
};

}  // namespace engine
