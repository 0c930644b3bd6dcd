// "Tap to jump": a pulsing hint shown in play until the run's first jump, in a player's first
// few runs. The runs that have seen a jump are counted in the save store under a key of its own,
// beside the game's saved values.
#pragma once

#include "core/GameState.h"
#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"

namespace game {

class TapHint : public engine::Component {
 public:
  static constexpr const char* kRunsKey = "HINT_TAP_RUNS";
  // What this hint saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{kRunsKey, SavedType::Int}};

  // The player has seen it through: it is no longer shown.
  bool IsDone() const;

  // Designer-set.
  engine::Ref<engine::GameObject> _hint;
  int shownRuns = 3;  // runs with a jump after which the hint is no longer shown

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void Hide();

  bool waiting_ = false;  // shown, until the first jump of this run
  engine::TweenPtr pulse_;
  engine::SubscriptionId stateSubscription_ = 0;
};

}  // namespace game
