// The daily reward offered on the start screen too: while a reward is due (and the one-time
// beginner gift has been given at a game over), a gift button opens the self-contained reward
// panel with an amount drawn as the game-over screen draws it, and the timer moves on. A reward
// that falls due while the start screen is up shows its button within a second.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace game {

class RewardUIController;

class DailyGift : public engine::Component {
 public:
  // Real seconds between two looks at the timer while the start screen is up.
  static constexpr float kDueCheckSeconds = 1;

  // Button operation.
  void Btn_DailyGift();

  // Designer-set.
  engine::Ref<engine::GameObject> _giftBtn;
  engine::Ref<RewardUIController> _rewardUI;

 protected:
  // Decided before the first frame (every manager is there by then) and again whenever the
  // start screen is shown.
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  bool IsOffered() const;
  void ShowIfOffered();

  float sinceCheck_ = 0;  // real seconds since the timer was last asked
};

}  // namespace game
