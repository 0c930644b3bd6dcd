// Reference-counted start and shutdown of SDL, SDL_ttf and SDL_image.
#include "engine/render/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

std::mutex gMutex;
int gDrawingUsers = 0;

// With no display SDL falls back to drivers that show nothing; a window there would run unseen.
// They count only when asked for by name (SDL_VIDEODRIVER), as tests do.
bool IsHeadlessDriverByFallback() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::getenv("SDL_VIDEODRIVER")) return false;
  for (const char* headless : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, headless) == 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<SdlSession> SdlSession::Open(bool withVideo, std::string& error) {
  const std::lock_guard lock(gMutex);
  if (withVideo && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a window (no display?): ") + SDL_GetError();
    return nullptr;
  }
  if (withVideo && IsHeadlessDriverByFallback()) {
    error = std::string("no display found (SDL fell back to its \"") + SDL_GetCurrentVideoDriver() +
            "\" video driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  if (gDrawingUsers == 0) {
    if (TTF_Init() != 0) {
      error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
      if (withVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);  // SVG needs no start; PNG failing here shows up when one is loaded
  }
  ++gDrawingUsers;
  return std::unique_ptr<SdlSession>(new SdlSession(withVideo));
}

SdlSession::~SdlSession() {
  const std::lock_guard lock(gMutex);
  if (withVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (--gDrawingUsers == 0) {
    IMG_Quit();
    TTF_Quit();
    // Frees SDL's own state too, unless another module (audio) still runs a subsystem.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

}  // namespace engine
