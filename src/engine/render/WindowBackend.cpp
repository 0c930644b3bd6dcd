// The desktop window: creation, presenting frames and translating SDL events.
#include "engine/render/WindowBackend.h"

#include <SDL.h>

#include <iostream>

#include "engine/input/Input.h"

namespace engine {
namespace {

// The page's canvas, where SDL's window lives in the browser build.
constexpr const char* kCanvas = "#canvas";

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
  // The window's own framebuffer (shared memory on X11), not one SDL would draw through a
  // renderer: the frame is already drawn, and copying it through a software OpenGL costs ten
  // times as much.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  backend->askedWidth_ = screen.width;
  backend->askedHeight_ = screen.height;
  // Before anything asks for the window's surface, which would take the canvas for a 2D context.
  std::string noWebGl;
  backend->webGl_ = WebGlPresenter::Open(kCanvas, noWebGl);
  if (!noWebGl.empty())
    std::cerr << "RENDER: " << noWebGl << "; frames are drawn through a 2D canvas\n";
  backend->target_ = std::make_unique<SdlRenderTarget>(nullptr);
  if (!backend->FrameSurface()) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return backend;
}

SDL_Surface* WindowBackend::OwnFrame(int width, int height) {
  if (!frame_ || frame_->w != width || frame_->h != height) {
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  return frame_;
}

SDL_Surface* WindowBackend::FrameSurface() {
  SDL_Surface* frame = nullptr;
  if (webGl_) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    frame = OwnFrame(width, height);
  } else {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return nullptr;
    // The painter draws 32-bit pixels with red, green and blue from the high byte down; another
    // layout gets a frame of that kind, copied into the window when shown.
    const Uint32 format = window->format->format;
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    frame = direct ? window : OwnFrame(window->w, window->h);
  }
  if (frame && frame != target_->surface()) target_->SetSurface(frame);
  return frame;
}

void WindowBackend::Begin(Color clear) {
  // The window's surface is replaced when the window changes size.
  FrameSurface();
  target_->Clear(clear);
}

WindowBackend::WindowBackend(std::unique_ptr<SdlSession> session) : session_(std::move(session)) {}

WindowBackend::~WindowBackend() {
  target_.reset();
  webGl_.reset();
  if (frame_) SDL_FreeSurface(frame_);
  if (window_) SDL_DestroyWindow(window_);
}

std::uint32_t WindowBackend::WindowId() const {
  return SDL_GetWindowID(window_);
}

void WindowBackend::End() {
  if (webGl_) {
    target_->Finish();
    if (frame_ && target_->surface() == frame_)
      webGl_->Present(*frame_, target_->ScrolledRows(), target_->ChangedAfterScroll());
    return;
  }
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (!window) return;
  const std::vector<SDL_Rect>& changed = target_->Finish();
  if (frame_ && target_->surface() == frame_) {
    SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    for (SDL_Rect r : changed) SDL_BlitSurface(frame_, &r, window, &r);
  }
  if (!changed.empty())
    SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
}

void WindowBackend::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  askedWidth_ = width;
  askedHeight_ = height;
  SDL_SetWindowSize(window_, width, height);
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
      if ((event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           event.window.event == SDL_WINDOWEVENT_RESIZED) &&
          (event.window.data1 != askedWidth_ || event.window.data2 != askedHeight_)) {
        // The window's user resized it: a desktop window has no notch, so all of it is safe.
        askedWidth_ = event.window.data1;
        askedHeight_ = event.window.data2;
        screen.width = askedWidth_;
        screen.height = askedHeight_;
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
