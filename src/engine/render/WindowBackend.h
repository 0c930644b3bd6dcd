// A resizable desktop window titled "Blockhop", drawn by the painter straight into the window's
// framebuffer surface, only where a frame differs from the one on screen, and shown there with
// SDL_UpdateWindowSurfaceRects (the run loop paces the frames). On a page with WebGL the frame is
// drawn into a surface of its own and shown through WebGlPresenter instead. Feeds mouse, touch
// and key events into Input and follows the window's size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/SdlRenderTarget.h"
#include "engine/render/SdlSession.h"
#include "engine/render/VideoBackend.h"
#include "engine/render/WebGlPresenter.h"

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace engine {

class WindowBackend final : public VideoBackend {
 public:
  // Null with `error` set when no window can be opened (no display).
  static std::unique_ptr<WindowBackend> Open(const Screen& screen, std::string& error);
  ~WindowBackend() override;

  VideoBackendKind Kind() const override { return VideoBackendKind::Window; }
  void Begin(Color clear) override;
  void End() override;
  Painter& painter() override { return target_->painter(); }
  int Width() const override { return target_->Width(); }
  int Height() const override { return target_->Height(); }
  void Resize(int width, int height) override;
  void DrawWholeNextFrame() override { target_->DrawWholeNextFrame(); }
  bool SavePNG(const std::string& path) override { return target_->SavePNG(path); }
  bool PollEvents(Input& input, Screen& screen) override;
  // SDL's id of the window, which its window events carry.
  std::uint32_t WindowId() const;

 private:
  explicit WindowBackend(std::unique_ptr<SdlSession> session);
  // The surface this frame is drawn into (the window's own, or frame_ when its layout differs or
  // WebGL shows it), handed to the painter; null when the window has none.
  SDL_Surface* FrameSurface();
  // frame_, made again when it is not `width` x `height`; null when it cannot be made.
  SDL_Surface* OwnFrame(int width, int height);
  // False when the event closes the window.
  bool Handle(const SDL_Event& event, Input& input, Screen& screen);

  std::unique_ptr<SdlSession> session_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlRenderTarget> target_;
  SDL_Surface* frame_ = nullptr;
  std::unique_ptr<WebGlPresenter> webGl_;  // null: frames go through the window's surface
  // The size last asked of the window (at Open or Resize): its own size events are no news.
  int askedWidth_ = 0;
  int askedHeight_ = 0;
  // The finger that acts as the pointer; other fingers are ignored until it lifts.
  std::int64_t primaryFinger_ = -1;
  bool hasPrimaryFinger_ = false;
};

}  // namespace engine
