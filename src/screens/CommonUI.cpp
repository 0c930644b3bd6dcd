/*
 * Keeps one title curtain alive across scene loads and fades it by its canvas group's alpha. The
 * first instance claims the single slot and builds the reveal in Init; a later scene's copy only
 * tells that instance to replay it. SceneEnd covers the screen again before a reload.
 */
#include "screens/CommonUI.h"

#include "engine/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "screens/LangManager.h"

namespace game {

void CommonUI::Awake() {
  CommonUI* living = Instance();
  if (living && living != this) {
    // A reloaded scene brings a new curtain: the one kept from before replays its reveal.
    living->SceneStart();
  }
  // A copy that fails to claim the slot stops here, so it neither persists nor builds a second
  // reveal.
  if (!ClaimInstance(this)) return;
  app().KeepAcrossLoads(gameObject());
  Init();
}

void CommonUI::OnDestroy() {
  ReleaseInstance(this);
}

void CommonUI::Init() {
  engine::Image* title = _titleImg.get();
  const bool japanese = LangManager::ColumnFor(app().platform().DeviceLanguage()) == LangColumn::jp;
  if (title && !japanese) title->sprite = _titleEn;
  SetCanvasShown(true);
  _seq = engine::Tweens::NewSequence(app());
  _seq->SetLink(gameObject());
  _seq->AppendInterval(revealWait);
  _seq->Append(FadeTo(0));
  _seq->OnComplete([this] { SetCanvasShown(false); });
  // The finished sequence must be kept, because SceneStart restarts this same object after each
  // reload.
  _seq->SetAutoKill(false);
  _seq->Restart();
}

void CommonUI::SceneStart() {
  if (_seq) _seq->Restart();
}

void CommonUI::SceneEnd() {
  SetCanvasShown(true);
  FadeTo(1);
}

engine::TweenPtr CommonUI::FadeTo(float alpha) {
  engine::CanvasGroup* group = _canvasGroup.get();
  if (!group) return nullptr;
  // The tween's callbacks hold a Ref and test it on each use, so they do nothing to a group that
  // is gone.
  engine::Ref<engine::CanvasGroup> ref(group);
  return engine::Tweens::Float(
      group->gameObject(), [ref] { return ref ? ref->alpha : 0.0f; },
      [ref](float a) {
        if (ref) ref->alpha = a;
      },
      alpha, fadeSeconds);
}

void CommonUI::SetCanvasShown(bool shown) {
  if (engine::Canvas* canvas = _canvas.get()) canvas->gameObject().SetActive(shown);
}

}  // namespace game
