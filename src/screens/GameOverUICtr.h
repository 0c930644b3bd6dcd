// The game-over group's way to the capsule machine: its capsule button is offered only when the
// player can pay for a draw, and opens the capsule panel.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace game {

class GameOverUICtr : public engine::Component {
 public:
  // Button operation: hides the capsule button and shows the capsule panel.
  void Btn_GachaUI();

  // Designer-set.
  engine::Ref<engine::GameObject> _itemGetBtn;
  engine::Ref<engine::GameObject> _gachaUI;

 protected:
  void OnEnable() override;
};

}  // namespace game
