// A word on perfect landings ("land right on the block below for a PERFECT: more points"),
// shown once in a player's early runs, after the tap hint is done: at the first landing that was
// not perfect, for a few seconds or until the next tap or a perfect landing. That it was shown is
// kept in the save store under a key of its own, beside the game's saved values.
#pragma once

#include "core/GameState.h"
#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"

namespace game {

class TapHint;

class PerfectHint : public engine::Component {
 public:
  static constexpr const char* kShownKey = "HINT_PERFECT_SHOWN";
  // What this hint saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{kShownKey, SavedType::Bool}};

  // Designer-set.
  engine::Ref<engine::GameObject> _hint;  // on a canvas group
  engine::Ref<TapHint> _tapHint;          // the hint that comes first
  int earlyRuns = 0;                      // shown only up to this many starts of play
  float showSeconds = 0;
  float fadeSeconds = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void OnLanded();
  void Show();
  void Hide();
  bool IsEarlyRun();

  bool due_ = false;      // this run may show it: not shown before, the tap hint done
  bool showing_ = false;  // on screen, until a tap, a perfect landing or its time is up
  long shownFrame_ = 0;
  engine::TweenPtr fade_;
  engine::TweenPtr timeUp_;
  engine::SubscriptionId stateSubscription_ = 0;
  engine::SubscriptionId landSubscription_ = 0;
};

}  // namespace game
