#include "play/CameraSizeFit.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/render/Camera.h"

namespace game {
namespace {

constexpr float kAspectTolerance = 1e-6f;  // relative
constexpr float kWideScreenAspect = 1.55f;
constexpr float kStaticWideScale = 1.2f;

}  // namespace

void CameraSizeFit::Awake() {
  UpdateOrthographicSize();
}

void CameraSizeFit::OnScreenChanged() {
  UpdateOrthographicSize();
}

void CameraSizeFit::UpdateOrthographicSize() {
  const engine::Screen& screen = app().screen();
  if (screen.width <= 0 || screen.height <= 0 || _baseWidth <= 0) return;
  const float aspect = static_cast<float>(screen.height) / static_cast<float>(screen.width);
  // The stored ratio starts at 0, so the first call with a valid screen gets past this check.
  if (std::fabs(aspect - _currentAspect) <= kAspectTolerance * std::fabs(aspect)) return;
  _currentAspect = aspect;
  const float reference = _baseHeight / _baseWidth;

  float size;
  if (_baseType == BaseType::Height || (aspect < reference && _baseType != BaseType::Width)) {
    size = baseOrthographicSize;
  } else {
    // With the default 640 by 1136 the reference is 1.775, so a 1080 by 2340 screen (2.167) gets
    // 2.167 / 1.775 * 5, about 6.1.
    size = aspect / reference * baseOrthographicSize;
    if (_cameraType == CameraType::Static && aspect <= kWideScreenAspect) size *= kStaticWideScale;
  }
  if (engine::Camera* camera = _camera.get()) camera->orthographicSize = size;
}

}  // namespace game
