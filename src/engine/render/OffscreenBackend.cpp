// Frames drawn into an in-memory surface.
#include "engine/render/OffscreenBackend.h"

#include <SDL.h>

#include <iostream>

namespace engine {

// Opens an SDL session, allocates a 32-bit ARGB surface and draws frames into it through a render
// target. A backend is returned only once both session and surface exist, otherwise null.
// MakeSurface serves the first creation and each later Resize, swapping the surface beneath one
// lasting target.
std::unique_ptr<OffscreenBackend> OffscreenBackend::Open(const Screen& screen, std::string& error) {
  auto session = SdlSession::Open(false, error);
  if (!session) return nullptr;
  std::unique_ptr<OffscreenBackend> backend(new OffscreenBackend(std::move(session)));
  if (!backend->MakeSurface(screen.width, screen.height, error)) return nullptr;
  return backend;
}

OffscreenBackend::OffscreenBackend(std::unique_ptr<SdlSession> session)
    : session_(std::move(session)) {}

OffscreenBackend::~OffscreenBackend() {
  // The target draws into surface_, so it goes first; the session_ member is destroyed after this
  // body, once the surface is freed.
  target_.reset();
  if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenBackend::MakeSurface(int width, int height, std::string& error) {
  // The new surface is made first, so a failure keeps the old one.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
    return false;
  }
  if (target_)
    target_->SetSurface(surface);
  else
    target_ = std::make_unique<SdlRenderTarget>(surface);
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = surface;
  return true;
}

void OffscreenBackend::Resize(int width, int height) {
  if (width == Width() && height == Height()) return;
  std::string error = "size is not positive";
  // A non-positive size stops before MakeSurface and prints the preset text; a failing MakeSurface
  // overwrites it.
  if (width <= 0 || height <= 0 || !MakeSurface(width, height, error))
    std::cerr << "RENDER: cannot resize the offscreen surface to " << width << "x" << height << ": "
              << error << "\n";
}

}  // namespace engine
