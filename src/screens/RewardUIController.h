// A self-contained reward panel: a gift box shakes, swells and vanishes, the amount counts up
// with a tick per coin, the coins are credited and a congratulation with a sunburst is shown.
// While that runs the panel refuses both a new reward and closing.
#pragma once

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
  // Starts the reward routine for `rewardValue` coins; ignored while one runs.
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
};

}  // namespace game
