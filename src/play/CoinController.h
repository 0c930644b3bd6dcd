// A coin's idle animation: a spin about its up axis (2 degrees per frame) and a bob of 0.5 units
// up and down each second, until GoUp sends the coin flying up and parks it under the coin
// wallet. It may sit on the coin's picture: the fly-away moves the coin object itself.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace game {

class CoinController : public engine::Component {
 public:
  // Ends the bob and starts the fly-away.
  void GoUp();

  // The coin object (the one with the trigger collider) that flies away and is parked; this
  // component's own object when unset.
  engine::Ref<engine::GameObject> _coin;

 protected:
  void Start() override;

 private:
  engine::Routine Spin();
  engine::Routine Bob();
  engine::Routine FlyAway();
  engine::GameObject& Coin();
  static void SetLocalY(engine::Transform& tf, float y);

  bool stop = false;
};

}  // namespace game
