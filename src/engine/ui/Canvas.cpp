/*
 * Computes how many screen pixels one reference pixel covers, by fitting the reference screen into
 * the safe area or by blending the two side ratios, and tells which camera a canvas is drawn with
 * now.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/render/Camera.h"

namespace engine {

float Canvas::ScaleFactor() const {
  const Screen& screen = app().screen();
  if (fitInSafeArea && referenceResolution.x > 0 && referenceResolution.y > 0 &&
      screen.safeArea.width > 0 && screen.safeArea.height > 0) {
    // The smaller ratio wins, so neither side overflows: a safe area of 1280 x 1704 over 640 x
    // 1136 gives min(2, 1.5) = 1.5.
    return std::min(screen.safeArea.width / referenceResolution.x,
                    screen.safeArea.height / referenceResolution.y);
  }
  return CanvasScale(screen, referenceResolution, matchWidthOrHeight);
}

const Camera* Canvas::PassCamera() const {
  const Camera* camera = worldCamera.get();
  return camera && camera->IsActive() ? camera : nullptr;
}

float CanvasScale(const Screen& screen, Vec2 referenceResolution, float matchWidthOrHeight) {
  // Keeps zero and negative sizes out of the divisions and logarithms below.
  if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 ||
      referenceResolution.y <= 0) {
    return 1;
  }
  const float logWidth = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
  return std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

}  // namespace engine
