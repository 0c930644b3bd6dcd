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
  _seq->Append(FadeTo(0, fadeSeconds));
  _seq->OnComplete([this] { SetCanvasShown(false); });
  _seq->SetAutoKill(false);
  _seq->Restart();

  _quickSeq = engine::Tweens::NewSequence(app());
  _quickSeq->SetLink(gameObject());
  _quickSeq->Append(FadeTo(0, quickFadeSeconds));
  _quickSeq->OnComplete([this] {
    SetCanvasShown(false);
    ShowTitle(true);
  });
  _quickSeq->SetAutoKill(false);
  _quickSeq->Pause();
}

void CommonUI::SceneStart() {
  if (_fadeIn) _fadeIn->Kill();
  if (quickNext_ && _quickSeq) {
    quickNext_ = false;
    // The screen below takes taps while it shows through.
    if (engine::CanvasGroup* group = _canvasGroup.get()) group->blocksRaycasts = false;
    _quickSeq->Restart();
  } else if (_seq) {
    _seq->Restart();
  }
}

void CommonUI::SceneEnd() {
  quickNext_ = false;
  ShowTitle(true);
  SetCanvasShown(true);
  _fadeIn = FadeTo(1, fadeSeconds);
}

void CommonUI::SceneEndQuick() {
  quickNext_ = true;
  ShowTitle(false);
  SetCanvasShown(true);
  _fadeIn = FadeTo(1, quickFadeSeconds);
}

void CommonUI::ShowTitle(bool shown) {
  if (engine::Image* title = _titleImg.get()) title->gameObject().SetActive(shown);
  if (engine::CanvasGroup* group = _canvasGroup.get()) group->blocksRaycasts = true;
}

engine::TweenPtr CommonUI::FadeTo(float alpha, float seconds) {
  engine::CanvasGroup* group = _canvasGroup.get();
  if (!group) return nullptr;
  engine::Ref<engine::CanvasGroup> ref(group);
  return engine::Tweens::Float(
      group->gameObject(), [ref] { return ref ? ref->alpha : 0.0f; },
      [ref](float a) {
        if (ref) ref->alpha = a;
      },
      alpha, seconds);
}

void CommonUI::SetCanvasShown(bool shown) {
  if (engine::Canvas* canvas = _canvas.get()) canvas->gameObject().SetActive(shown);
}

}  // namespace game
