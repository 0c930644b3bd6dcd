#include "scenery/CloudCtr.h"

#include "engine/Application.h"
#include "engine/tween/Tweens.h"

namespace game {
namespace {

constexpr float kSwayX = 0.7f;
constexpr float kSwaySeconds = 2.5f;

}  // namespace

void CloudCtr::Init(float delayTime) {
  engine::GameObject* sway = _cloudTf.get();
  if (!sway) return;
  if (_cloudSeq) _cloudSeq->Kill();
  _cloudSeq = engine::Tweens::NewSequence(app());
  _cloudSeq->Append(engine::Tweens::LocalMoveX(sway->transform(), kSwayX, kSwaySeconds)
                        ->SetEase(engine::Ease::Linear));
  _cloudSeq->SetLoops(-1, engine::LoopType::Yoyo)->SetLink(gameObject());
  // Held still until the delay is over: a sway cut short by the restart would jump back.
  _cloudSeq->Pause();
  StartRoutine(StartAfter(delayTime));
}

engine::Routine CloudCtr::StartAfter(float delayTime) {
  co_await engine::WaitSeconds{delayTime};
  if (_cloudSeq) _cloudSeq->Restart();
}

void CloudCtr::DestroyCloud() {
  if (_cloudSeq) _cloudSeq->Kill();
  app().Destroy(gameObject());
}

void CloudCtr::OnDisable() {
  if (_cloudSeq) _cloudSeq->Kill();
}

}  // namespace game
