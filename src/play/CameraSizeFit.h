// Sets an orthographic camera's visible height from the screen's aspect and a reference
// resolution, so the play area keeps its width on tall screens: when the camera is created, and
// again whenever the screen changes (a rotation, a resized page).
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Camera;
}

namespace game {

class CameraSizeFit : public engine::Component {
 public:
  // Which reference dimension stays as designed.
  enum class BaseType { Both = 0, Width = 1, Height = 2 };
  // Static enlarges the view on wide screens.
  enum class CameraType { Main = 0, Static = 1 };

  void UpdateOrthographicSize();

  // Designer-set.
  engine::Ref<engine::Camera> _camera;
  BaseType _baseType = BaseType::Both;
  float _baseWidth = 640;
  float _baseHeight = 1136;
  CameraType _cameraType = CameraType::Main;
  float baseOrthographicSize = 5;

 protected:
  void Awake() override;
  void OnScreenChanged() override;

 private:
  float _currentAspect = 0;
};

}  // namespace game
