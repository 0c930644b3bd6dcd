// The title curtain: a full-screen canvas with the game's title that exists once for the whole
// life of the application. It fades out shortly after the game scene has loaded and fades back
// in before the scene is reloaded for a restart.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SingleInstance.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Canvas;
class CanvasGroup;
class Image;
}  // namespace engine

namespace game {

class CommonUI : public engine::Component, public engine::SingleInstance<CommonUI> {
 public:
  // Shows the curtain and plays the reveal (a wait, then the fade out).
  void Init();
  // Replays the reveal from its beginning.
  void SceneStart();
  // Shows the curtain and fades it in over fadeSeconds from its current alpha.
  void SceneEnd();

  // Designer-set.
  engine::Ref<engine::Canvas> _canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Image> _titleImg;
  engine::SpritePtr _titleEn;
  // The reveal: the curtain stays this long after a load, then fades out. Its fades in and out
  // take fadeSeconds. Short, so a retry is back at the title in under a second.
  float revealWait = 0.3f;
  float fadeSeconds = 0.3f;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetCanvasShown(bool shown);
  engine::TweenPtr FadeTo(float alpha);

  engine::SequencePtr _seq;
};

}  // namespace game
