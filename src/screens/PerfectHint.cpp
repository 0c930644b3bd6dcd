#include "screens/PerfectHint.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "play/BlockManager.h"
#include "play/PlayerController.h"
#include "screens/TapHint.h"
#include "services/RatingRequester.h"

namespace game {

void PerfectHint::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
  landSubscription_ = PlayerController::PlayerLandBlockCall().Subscribe([this] { OnLanded(); });
  engine::SetActiveIfAlive(_hint, false);
}

void PerfectHint::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  PlayerController::PlayerLandBlockCall().Unsubscribe(landSubscription_);
  if (fade_) fade_->Kill();
  if (timeUp_) timeUp_->Kill();
}

// Whether a run may show the hint is settled as it begins, so the run that finishes the tap hint
// does not bring this one too; a continue's return keeps what was settled.
void PerfectHint::OnGameStateChanged(GameState newState, GameState oldState) {
  if (newState != GameState::Playing && showing_) Hide();
  if (newState != GameState::Playing || oldState == GameState::Continue) return;
  const bool shownBefore = app().saveStore().LoadBool(kShownKey, false);
  const TapHint* tap = _tapHint.get();
  due_ = !shownBefore && tap && tap->IsDone();
}

// The judgement has run when a landing is announced: a combo of 0 means it was not perfect.
void PerfectHint::OnLanded() {
  const BlockManager* blocks = BlockManager::Instance();
  if (!blocks) return;
  const bool perfect = blocks->justCount > 0;
  if (showing_ && perfect) {
    Hide();
  } else if (due_ && !perfect && IsEarlyRun()) {
    Show();
  }
}

// Early: within the first starts of play since installation, as the rating request counts them.
bool PerfectHint::IsEarlyRun() {
  return app().saveStore().LoadInt(RatingRequester::GAMES_PLAYED_PPK, 0) <= earlyRuns;
}

// The same tap the character jumps on, in a later frame than the landing that showed the hint.
void PerfectHint::Update() {
  if (!showing_ || app().time().frameCount() == shownFrame_) return;
  if (!PlayerController::isPlay() || app().services().IsOverlayOpen()) return;
  if (app().input().IsTapPressed()) Hide();
}

// Saved the moment it shows, so a run cut short still counts it as seen.
void PerfectHint::Show() {
  engine::GameObject* hint = _hint.get();
  auto* group = hint ? hint->GetComponent<engine::CanvasGroup>() : nullptr;
  if (!group) return;
  due_ = false;
  showing_ = true;
  shownFrame_ = app().time().frameCount();
  app().saveStore().SaveBool(kShownKey, true);
  hint->SetActive(true);
  group->alpha = 0;
  if (fade_) fade_->Kill();
  fade_ = engine::Tweens::Fade(*group, 1, fadeSeconds);
  timeUp_ = engine::Tweens::DelayedCall(gameObject(), showSeconds, [this] { Hide(); });
}

void PerfectHint::Hide() {
  showing_ = false;
  if (timeUp_) timeUp_->Kill();
  timeUp_.reset();
  engine::GameObject* hint = _hint.get();
  auto* group = hint ? hint->GetComponent<engine::CanvasGroup>() : nullptr;
  if (!group) return;
  if (fade_) fade_->Kill();
  const engine::Ref<engine::GameObject> hintRef = hint;
  fade_ = engine::Tweens::Fade(*group, 0, fadeSeconds)->OnComplete([hintRef] {
    engine::SetActiveIfAlive(hintRef, false);
  });
}

}  // namespace game
