// A coin's idle animation: a spin about its up axis (2 degrees per frame) and a bob of 0.5 units
// up and down each second, until GoUp sends it flying up and parks it under the coin wallet.
#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

class CoinController : public engine::Component {
 public:
  // Ends the bob and starts the fly-away.
  void GoUp();

 protected:
  void Start() override;

 private:
  engine::Routine Spin();
  engine::Routine Bob();
  engine::Routine FlyAway();
  void SetLocalY(float y);

  bool stop = false;
};

}  // namespace game
