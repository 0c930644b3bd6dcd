// A self-contained reward panel: the coins are stored at once, then a gift box shakes, swells and
// vanishes, the amount counts up with a tick per coin, the coins join the shown balance and a
// congratulation with a sunburst is shown.
// While that runs the panel refuses a new reward. Closing skips what is left (the coins are the
// player's already); the back key first finishes the count-up, then closes.
#pragma once

#include "core/OwedCoins.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

namespace game {

class RewardUIController : public engine::Component {
 public:
  // Stores `rewardValue` coins and starts the reward routine that shows them; ignored while one
  // runs.
  void Reward(int rewardValue);
  // Hides the panel, whatever of the presentation is left.
  void Close();
  // The back key: shows the whole amount at once while it is still on its way (gift box or
  // count-up), and closes once it is shown.
  void Back();
  bool IsRewarding() const { return isRewarding; }

  // Designer-set.
  engine::Ref<engine::GameObject> animatedGiftBox;
  engine::Ref<engine::GameObject> congratsText;
  engine::Ref<engine::GameObject> sunburst;
  // Carries an animator with the trigger "Reward".
  engine::Ref<engine::GameObject> reward;
  engine::Ref<engine::Text> rewardText;

 protected:
  void OnDisable() override;

 private:
  engine::Routine CRReward(int rewardValue);
  // The amount in full, the coins in the balance and the congratulation.
  void ShowRewarded();
  void ShowCongratulation();

  bool isRewarding = false;
  bool counted_ = false;  // the amount is shown in full
  int rewardValue_ = 0;
  engine::RoutineId routine_{};
  OwedCoins owed_;  // stored by Reward, shown when the count-up ends
};

}  // namespace game
