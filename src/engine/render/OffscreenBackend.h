// Draws into a software surface the size of the screen: screenshots in headless runs and tests.
// Needs no display and no video driver.
#pragma once

#include <memory>
#include <string>

#include "engine/render/SdlRenderTarget.h"
#include "engine/render/SdlSession.h"
#include "engine/render/VideoBackend.h"

struct SDL_Surface;

namespace engine {

class OffscreenBackend final : public VideoBackend {
 public:
  static std::unique_ptr<OffscreenBackend> Open(const Screen& screen, std::string& error);
  ~OffscreenBackend() override;

  VideoBackendKind Kind() const override { return VideoBackendKind::Offscreen; }
  void Begin(Color clear) override { target_->Clear(clear); }
  void End() override { target_->Finish(); }
  Painter& painter() override { return target_->painter(); }
  SdlPainter& drawer() { return target_->drawer(); }
  int Width() const override { return target_->Width(); }
  int Height() const override { return target_->Height(); }
  // Starts a new surface of that size.
  void Resize(int width, int height) override;
  void DrawWholeNextFrame() override { target_->DrawWholeNextFrame(); }
  bool SavePNG(const std::string& path) override { return target_->SavePNG(path); }
  bool PollEvents(Input&, Screen&) override { return true; }

 private:
  explicit OffscreenBackend(std::unique_ptr<SdlSession> session);
  bool MakeSurface(int width, int height, std::string& error);

  std::unique_ptr<SdlSession> session_;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<SdlRenderTarget> target_;  // draws into surface_
};

}  // namespace engine
