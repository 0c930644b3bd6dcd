// The desktop window: creation, presenting frames and translating SDL events.
#include "engine/render/WindowBackend.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

Key KeyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    default:
      return Key::Other;
  }
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::Open(const Screen& screen, std::string& error) {
  auto session = SdlSession::Open(true, error);
  if (!session) return nullptr;
  std::unique_ptr<WindowBackend> backend(new WindowBackend(std::move(session)));
  backend->window_ =
      SDL_CreateWindow("Blockhop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width,
                       screen.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!backend->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(backend->window_, -1,
                                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Without a graphics driver a software renderer still shows the game.
  if (!renderer) renderer = SDL_CreateRenderer(backend->window_, -1, 0);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  backend->target_ = std::make_unique<SdlRenderTarget>(renderer);
  return backend;
}

WindowBackend::WindowBackend(std::unique_ptr<SdlSession> session) : session_(std::move(session)) {}

WindowBackend::~WindowBackend() {
  target_.reset();
  if (window_) SDL_DestroyWindow(window_);
}

std::uint32_t WindowBackend::WindowId() const {
  return SDL_GetWindowID(window_);
}

void WindowBackend::End() {
  SDL_RenderPresent(target_->renderer());
}

void WindowBackend::Resize(int width, int height) {
  if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

bool WindowBackend::PollEvents(Input& input, Screen& screen) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) open = Handle(event, input, screen) && open;
  return open;
}

bool WindowBackend::Handle(const SDL_Event& event, Input& input, Screen& screen) {
  auto fingerPos = [&](const SDL_TouchFingerEvent& f) {
    // Finger positions are fractions of the window.
    return Vec2{f.x * screen.width, f.y * screen.height};
  };
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != WindowId()) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        screen.width = event.window.data1;
        screen.height = event.window.data2;
        screen.safeArea = {0, 0, static_cast<float>(screen.width),
                           static_cast<float>(screen.height)};
      }
      break;
    // Mouse events that SDL makes up from touches are skipped: the finger events report them.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
        input.PointerDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
        input.PointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID)
        input.PointerMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      break;
    case SDL_FINGERDOWN:
      if (!hasPrimaryFinger_) {
        hasPrimaryFinger_ = true;
        primaryFinger_ = event.tfinger.fingerId;
        input.PointerDown(fingerPos(event.tfinger));
      }
      break;
    case SDL_FINGERMOTION:
      if (hasPrimaryFinger_ && event.tfinger.fingerId == primaryFinger_)
        input.PointerMove(fingerPos(event.tfinger));
      break;
    case SDL_FINGERUP:
      if (hasPrimaryFinger_ && event.tfinger.fingerId == primaryFinger_) {
        hasPrimaryFinger_ = false;
        input.PointerUp(fingerPos(event.tfinger));
      }
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat) input.KeyDown(KeyFor(event.key.keysym.sym));
      break;
    case SDL_KEYUP:
      input.KeyUp(KeyFor(event.key.keysym.sym));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace engine
