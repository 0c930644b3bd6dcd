// One block of the tower: marks whether the character has landed on it and gives access to its
// parts. Blocks carry the tag "Block".
#pragma once

#include "engine/Component.h"

namespace engine {
class BoxCollider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

namespace game {

class BlockMovement;

class BlockProperties : public engine::Component {
 public:
  static constexpr const char* kTag = "Block";

  engine::Rigidbody2D* GetRb() const;
  engine::SpriteRenderer* GetSpRdr() const;
  engine::BoxCollider2D* GetCollider() const;
  BlockMovement* GetBlockMovement() const;
  // Size of the sprite's world-space bounds.
  float getHeight() const;
  float getWidth() const;

  // True once the character has landed on this block; true for the first block from the start.
  bool CharaOn = false;
};

}  // namespace game
