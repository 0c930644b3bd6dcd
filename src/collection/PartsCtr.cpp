/*
 * Hides an accessory by making its sprites transparent, skipping references that are empty.
 */
#include "collection/PartsCtr.h"

#include "engine/render/SpriteRenderer.h"

namespace game {

void PartsCtr::PartsClear() {
  for (auto& ref : _partsSpr) {
    if (engine::SpriteRenderer* sprite = ref.get()) sprite->color = {1, 1, 1, 0};
  }
}

}  // namespace game
