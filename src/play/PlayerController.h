// The player's side of the stacking play: the run's stack count and the class-level events
// through which the game learns that the character landed on a new block or died.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Observable.h"

namespace game {

class PlayerController : public engine::Component {
 public:
  // Taps and block contacts are live. Class-level: survives a scene reload.
  static bool& isPlay();
  // The stack count of the run; a new holder with value 0 at every scene start.
  static engine::ObservableInt& PlayerStackProperty();
  static engine::Event<>& PlayerDiedCall();
  static engine::Event<>& PlayerLandBlockCall();

  // Called by the character body on a strike: play stops, then PlayerDiedCall is raised.
  static void CharaDead();
  // Called by the character body after a landing on a new block.
  static void CharaLandBlock();

 protected:
  void Start() override;
};

}  // namespace game
