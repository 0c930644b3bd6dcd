// The root of a user-interface tree drawn in screen space. Its rect is the whole screen; layout
// inside it is written in reference pixels and scaled to the real screen by ScaleFactor.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Screen.h"

namespace engine {

class Camera;

class Canvas : public Component {
 public:
  // Screen pixels per reference pixel on the application's screen.
  float ScaleFactor() const;

  // The screen the layout was designed for.
  Vec2 referenceResolution{640, 1136};
  // Which screen side the scale follows: 0 = width only, 1 = height only, values between blend
  // the two logarithmically (a geometric mean at 0.5), so a screen twice as wide and twice as
  // short as the reference keeps a scale of 1 at 0.5 instead of 1.25.
  float matchWidthOrHeight = 0.5f;
  // When set, the scale is instead the largest at which the whole reference screen fits inside
  // the device's safe area, so a layout made for the reference never runs past the screen's
  // sides on a tall phone, nor past its foot on a wide tablet.
  bool fitInSafeArea = false;
  // Canvases are drawn in ascending order, so a higher order is on top; equal orders keep
  // hierarchy order. A canvas nested inside another is drawn on its own, by its own order.
  int sortingOrder = 0;
  // A canvas bound to a camera is drawn right after that camera's world, under the cameras that
  // follow it; while the camera is not active, or without one, it is drawn over every camera.
  Ref<Camera> worldCamera;
  // The camera this canvas is drawn with now, or null when it is drawn over every camera.
  const Camera* PassCamera() const;
};

// The scale rule of Canvas::ScaleFactor for any screen: 2 ^ Lerp(log2(w / refW), log2(h / refH),
// match). 1 when either size is not positive.
float CanvasScale(const Screen& screen, Vec2 referenceResolution, float matchWidthOrHeight);

}  // namespace engine
