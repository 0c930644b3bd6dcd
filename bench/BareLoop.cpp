// The reference for the idle window: a bare SDL program that opens the game's window and, at 60
// frames a second, clears it and presents it as the game does (the window's framebuffer, not
// one drawn through a renderer), paced as the game paces itself, until it is interrupted. Given
// WxH, the window is exactly that size (as the game's with --screen WxH --exact-window).
//   bare_loop [WxH]
#include <SDL.h>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  int height = 1136;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
    height = std::min(1136, usable.h * 9 / 10);
  int width = height * 640 / 1136;
  if (argc > 1 &&
      (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
    std::fprintf(stderr, "bare_loop: expected WxH, got \"%s\"\n", argv[1]);
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("Blockhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window) return 1;

  const double frame = 1.0 / 60;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  for (bool open = true; open;) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    SDL_Event event;
    while (SDL_PollEvent(&event)) open = open && event.type != SDL_QUIT;
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 120, 190, 230));
      SDL_UpdateWindowSurface(window);
    }
    const double rest = frame - static_cast<double>(SDL_GetPerformanceCounter() - begin) /
                                    static_cast<double>(frequency);
    if (rest > 0.002) SDL_Delay(static_cast<Uint32>(rest * 1000 - 1));
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
