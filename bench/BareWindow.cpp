// The reference for the window start: a bare SDL program that opens the window the game would
// open (same size rule), presents one cleared frame the way the game does (the window's
// framebuffer) and exits.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  // The game's rule: the 640 x 1136 portrait screen, at most nine tenths of the usable height.
  int height = 1136;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    height = std::min(1136, usable.h * 9 / 10);
  }
  const int width = height * 640 / 1136;
  SDL_Window* window = SDL_CreateWindow("Blockhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window) return 1;
  SDL_Surface* frame = SDL_GetWindowSurface(window);
  if (!frame) return 1;
  SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 120, 190, 230));
  SDL_UpdateWindowSurface(window);
  std::printf("first frame presented\n");  // as the game prints it
  std::fflush(stdout);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
