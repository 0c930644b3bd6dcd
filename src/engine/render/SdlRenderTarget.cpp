// Saving what a frame surface holds.
#include "engine/render/SdlRenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <iostream>

namespace engine {

SdlRenderTarget::SdlRenderTarget(SDL_Surface* surface)
    : painter_(std::make_unique<SdlPainter>(surface)) {}

bool SdlRenderTarget::SavePNG(const std::string& path) {
  Finish();
  SDL_Surface* s = surface();
  const bool saved = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!saved)
    std::cerr << "RENDER: " << path << ": cannot save a screenshot: " << SDL_GetError() << "\n";
  return saved;
}

}  // namespace engine
