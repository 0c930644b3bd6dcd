// Clearing a frame surface and saving what it holds.
#include "engine/render/SdlRenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <iostream>

namespace engine {

SdlRenderTarget::SdlRenderTarget(SDL_Surface* surface)
    : painter_(std::make_unique<SdlPainter>(surface)) {}

void SdlRenderTarget::Clear(Color color) {
  SDL_Surface* s = surface();
  if (!s) return;
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
  SDL_FillRect(s, nullptr,
               SDL_MapRGBA(s->format, byte(color.r), byte(color.g), byte(color.b), 255));
}

bool SdlRenderTarget::SavePNG(const std::string& path) {
  SDL_Surface* s = surface();
  const bool saved = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!saved)
    std::cerr << "RENDER: " << path << ": cannot save a screenshot: " << SDL_GetError() << "\n";
  return saved;
}

}  // namespace engine
