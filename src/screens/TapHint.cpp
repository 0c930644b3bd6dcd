#include "screens/TapHint.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/SaturatingInt.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "play/PlayerController.h"

namespace game {
namespace {

constexpr float kPulseSeconds = 0.6f;
constexpr float kPulseLow = 0.35f;

}  // namespace

bool TapHint::IsDone() const {
  return app().saveStore().LoadInt(kRunsKey, 0) >= shownRuns;
}

void TapHint::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
  if (engine::GameObject* hint = _hint.get()) hint->SetActive(false);
}

void TapHint::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  if (pulse_) pulse_->Kill();
}

void TapHint::OnGameStateChanged(GameState newState, GameState oldState) {
  engine::GameObject* hint = _hint.get();
  // A run that ends before its first jump takes the hint with it, uncounted.
  if (newState != GameState::Playing && waiting_) Hide();
  // A new run from the start screen; a continue's return to play needs no hint.
  if (!hint || newState != GameState::Playing || oldState == GameState::Continue) return;
  if (IsDone()) return;
  waiting_ = true;
  hint->SetActive(true);
  if (auto* group = hint->GetComponent<engine::CanvasGroup>()) {
    group->alpha = 1;
    pulse_ = engine::Tweens::Fade(*group, kPulseLow, kPulseSeconds)
                 ->SetLoops(-1, engine::LoopType::Yoyo)
                 ->SetEase(engine::Ease::InOutSine);
  }
}

// The same tap the character jumps on: while play is live and no service overlay holds input.
void TapHint::Update() {
  if (!waiting_ || !PlayerController::isPlay() || app().services().IsOverlayOpen()) return;
  if (!app().input().IsTapPressed()) return;
  Hide();
  engine::SaveStore& store = app().saveStore();
  store.SaveInt(kRunsKey, engine::SaturatingAdd(store.LoadInt(kRunsKey, 0), 1));
}

void TapHint::Hide() {
  waiting_ = false;
  if (pulse_) pulse_->Kill();
  pulse_.reset();
  if (engine::GameObject* hint = _hint.get()) hint->SetActive(false);
}

}  // namespace game
