/*
 * Finds a block's parts on its object and measures the block by its sprite's bounds, so its size
 * follows the sprite, not the collider.
 */
#include "play/BlockProperties.h"

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"

namespace game {

// Looked up on every call rather than cached, so a template's preview (never awake) answers too.
engine::Rigidbody2D* BlockProperties::GetRb() const {
  return gameObject().GetComponent<engine::Rigidbody2D>();
}

engine::SpriteRenderer* BlockProperties::GetSpRdr() const {
  // Searches children too, since the sprite may sit below the block's own object.
  return gameObject().GetComponentInChildren<engine::SpriteRenderer>();
}

engine::BoxCollider2D* BlockProperties::GetCollider() const {
  return gameObject().GetComponent<engine::BoxCollider2D>();
}

BlockMovement* BlockProperties::GetBlockMovement() const {
  return gameObject().GetComponent<BlockMovement>();
}

float BlockProperties::getHeight() const {
  const engine::SpriteRenderer* sprite = GetSpRdr();
  // BlockManager spaces the tower by this height, read from the template's preview once the skin
  // is applied.
  return sprite ? sprite->bounds().height : 0;
}

float BlockProperties::getWidth() const {
  const engine::SpriteRenderer* sprite = GetSpRdr();
  // Half of this width goes into BlockManager::ReachDistance.
  return sprite ? sprite->bounds().width : 0;
}

}  // namespace game
