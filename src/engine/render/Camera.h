// An orthographic camera: its transform position is the centre of the view, orthographicSize
// half the visible height in world units; the width follows the screen's aspect. Rotation of the
// camera is not supported. Converts between world, viewport (0,0 bottom-left to 1,1 top-right)
// and screen pixels (origin top-left, y down, as Input and Painter use).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Application;

class Camera : public Component {
 public:
  // The first active camera on an object tagged "MainCamera", else the first active camera;
  // null when there is none. Active: enabled, on an object active in the hierarchy.
  static Camera* Main(Application& app);

  // Screen width / height.
  float aspect() const;
  // World rectangle seen by the camera (origin at its bottom-left corner).
  Rect ViewRect() const;

  // Viewport z is the distance in front of the camera: world z = camera z + viewport z.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec2 WorldToScreenPoint(Vec3 world) const;
  // At the camera's depth: the result's z is the camera's z.
  Vec3 ScreenToWorldPoint(Vec2 screen) const;

  float orthographicSize = 5;
  Color backgroundColor = Color::Black();
};

}  // namespace engine
