// The daily reward offered on the start screen too: while a reward is due (and the one-time
// beginner gift has been given at a game over), a gift button opens the self-contained reward
// panel with an amount drawn as the game-over screen draws it, and the timer moves on.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace game {

class RewardUIController;

class DailyGift : public engine::Component {
 public:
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

 private:
  bool IsOffered() const;
  void ShowIfOffered();
};

}  // namespace game
