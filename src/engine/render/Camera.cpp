// Orthographic projection between world, viewport and screen coordinates.
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace engine {

// Picks which cameras draw and maps points between world, viewport and screen space. The
// conversions all rest on ViewRect, which derives the visible world rectangle from the transform
// position, orthographicSize and the current screen size; nothing is cached here, so results
// follow a resize at once. World to screen passes through viewport fractions, and screen to world
// runs the same path backwards.
Camera* Camera::Main(Application& app) {
  Camera* first = nullptr;
  for (Camera* camera : app.FindComponents<Camera>()) {
    if (!camera->IsActive()) continue;
    if (camera->gameObject().CompareTag("MainCamera")) return camera;
    if (!first) first = camera;
  }
  return first;
}

std::vector<Camera*> Camera::AllInDrawOrder(const Application& app) {
  std::vector<Camera*> cameras = app.FindComponents<Camera>();
  std::erase_if(cameras, [](const Camera* c) { return !c->IsActive(); });
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

bool Camera::IsActive() const {
  return enabled() && gameObject().IsActiveInHierarchy();
}

float Camera::aspect() const {
  const Screen& s = app().screen();
  // The cast keeps the division in floats: 1920x1080 gives about 1.78, not 1. A zero height yields
  // a square view.
  return s.height > 0 ? static_cast<float>(s.width) / s.height : 1.0f;
}

Rect Camera::ViewRect() const {
  const Vec3 centre = transform().position();
  const float halfWidth = orthographicSize * aspect();
  return {centre.x - halfWidth, centre.y - orthographicSize, 2 * halfWidth, 2 * orthographicSize};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Rect view = ViewRect();
  return {view.x + viewport.x * view.width, view.y + viewport.y * view.height,
          transform().position().z + viewport.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Rect view = ViewRect();
  // A view of zero size, as with orthographicSize 0, gives 0 instead of dividing by zero.
  auto fraction = [](float v, float from, float size) { return size != 0 ? (v - from) / size : 0; };
  return {fraction(world.x, view.x, view.width), fraction(world.y, view.y, view.height),
          world.z - transform().position().z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
  const Screen& s = app().screen();
  const Vec3 v = WorldToViewportPoint(world);
  // Viewport y grows upward and screen y downward, hence the flip: 0.25 on a 1080-pixel-high
  // screen lands at 810.
  return {v.x * s.width, (1 - v.y) * s.height};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
  const Screen& s = app().screen();
  const float vx = s.width > 0 ? screen.x / s.width : 0;
  const float vy = s.height > 0 ? 1 - screen.y / s.height : 0;
  return ViewportToWorldPoint({vx, vy, 0});
}

}  // namespace engine
