// Clearing an SDL renderer and saving what it holds.
#include "engine/render/SdlRenderTarget.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <iostream>

namespace engine {

SdlRenderTarget::SdlRenderTarget(SDL_Renderer* renderer)
    : renderer_(renderer), painter_(std::make_unique<SdlPainter>(renderer)) {}

SdlRenderTarget::~SdlRenderTarget() {
  painter_.reset();
  SDL_DestroyRenderer(renderer_);
}

void SdlRenderTarget::Clear(Color color) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), 255);
  SDL_RenderClear(renderer_);
}

bool SdlRenderTarget::SavePNG(const std::string& path) {
  const int w = Width();
  const int h = Height();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  bool saved = shot &&
               SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                    shot->pitch) == 0 &&
               IMG_SavePNG(shot, path.c_str()) == 0;
  if (!saved)
    std::cerr << "RENDER: " << path << ": cannot save a screenshot: " << SDL_GetError() << "\n";
  if (shot) SDL_FreeSurface(shot);
  return saved;
}

}  // namespace engine
