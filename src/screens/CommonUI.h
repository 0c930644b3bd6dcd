// The title curtain: a full-screen canvas with the game's title that exists once for the whole
// life of the application. It fades out shortly after the game scene has loaded and fades back
// in before the scene is reloaded for a restart. A retry's curtain is the quick one: a short
// fade of the sky without the title, and the start screen takes taps as soon as it shows
// through.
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
  // Replays the reveal from its beginning, or the quick reveal after a quick curtain.
  void SceneStart();
  // Shows the curtain and fades it in over fadeSeconds from its current alpha.
  void SceneEnd();
  // Shows the curtain without the title and fades it in over quickFadeSeconds; the next reveal
  // is the quick one: no hold, the same short fade, and the pointer passes through meanwhile.
  void SceneEndQuick();

  // Designer-set.
  engine::Ref<engine::Canvas> _canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Image> _titleImg;
  engine::SpritePtr _titleEn;
  // The reveal: the curtain stays this long after a load, then fades out. Its fades in and out
  // take fadeSeconds. Short, so a retry is back at the title in under a second.
  float revealWait = 0.3f;
  float fadeSeconds = 0.3f;
  // A retry's fades, in and out.
  float quickFadeSeconds = 0.15f;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetCanvasShown(bool shown);
  // Shows or hides the title image; either way the curtain holds the pointer again.
  void ShowTitle(bool shown);
  engine::TweenPtr FadeTo(float alpha, float seconds);

  engine::SequencePtr _seq;
  engine::SequencePtr _quickSeq;
  engine::TweenPtr _fadeIn;
  bool quickNext_ = false;  // the last fade in was the quick one
};

}  // namespace game
