// Chooses the backend for a kind of run.
#include "engine/render/VideoBackend.h"

#include "engine/render/NullBackend.h"
#include "engine/render/OffscreenBackend.h"
#include "engine/render/WindowBackend.h"

namespace engine {

// Checks the screen size, then builds the backend for the requested kind. The error is cleared
// first, so old text never survives a call; null is returned for a non-positive size or an unknown
// kind, and the offscreen and window openers receive the error string themselves.
std::unique_ptr<VideoBackend> CreateVideoBackend(VideoBackendKind kind, const Screen& screen,
                                                 std::string& error) {
  error.clear();
  if (screen.width <= 0 || screen.height <= 0) {
    error = "screen size " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
            " is not positive";
    return nullptr;
  }
  switch (kind) {
    case VideoBackendKind::None:
      return std::make_unique<NullBackend>(screen);
    case VideoBackendKind::Offscreen:
      return OffscreenBackend::Open(screen, error);
    case VideoBackendKind::Window:
      return WindowBackend::Open(screen, error);
  }
  // Reached only by a value matching none of the cases above.
  error = "unknown video backend";
  return nullptr;
}

}  // namespace engine
