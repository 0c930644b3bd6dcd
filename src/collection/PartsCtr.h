// Sits on an accessory's template and can hide the accessory's sprites.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class PartsCtr : public engine::Component {
 public:
  // Every sprite of the accessory becomes white and fully transparent.
  void PartsClear();

  std::vector<engine::Ref<engine::SpriteRenderer>> _partsSpr;  // designer-set
};

}  // namespace game
