// A self-contained reward panel: the coins are stored at once, then a gift box shakes, swells and
// vanishes, the amount counts up with a tick per coin, the coins join the shown balance and a
// congratulation with a sunburst is shown.
// While that runs the panel refuses both a new reward and closing.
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
  // Hides the panel; ignored while a reward runs.
  void Close();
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

  bool isRewarding = false;
  OwedCoins owed_;  // stored by Reward, shown when the count-up ends
};

}  // namespace game
