// An orthographic camera: its transform position is the centre of the view, orthographicSize
// half the visible height in world units; the width follows the screen's aspect. Rotation of the
// camera is not supported. Converts between world, viewport (0,0 bottom-left to 1,1 top-right)
// and screen pixels (origin top-left, y down, as Input and Painter use).
//
// Several cameras may draw one frame: in ascending depth, each over the one before, each only
// the objects on the layers of its culling mask. A camera that clears with a solid colour hides
// what the cameras before it drew.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Application;

enum class CameraClear { SolidColor, Nothing };

class Camera : public Component {
 public:
  static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

  // The first active camera on an object tagged "MainCamera", else the first active camera;
  // null when there is none. Active: enabled, on an object active in the hierarchy.
  static Camera* Main(Application& app);
  // The active cameras in drawing order: ascending depth, ties in hierarchy order.
  static std::vector<Camera*> AllInDrawOrder(const Application& app);

  bool IsActive() const;
  bool SeesLayer(int layer) const {
    return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u);
  }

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
  CameraClear clearFlags = CameraClear::SolidColor;
  // Bit n set: objects on layer n are drawn.
  std::uint32_t cullingMask = kEverything;
  float depth = 0;
};

}  // namespace engine
