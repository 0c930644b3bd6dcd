#include "scene/Templates.h"

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"

namespace game {

engine::TemplateOf<BlockProperties> BlockTemplate(const GameData& data) {
  const engine::SpritePtr skin = data.blocks.Items.front().img;
  return {"Block", [skin](engine::GameObject& root) {
            root.SetTag(BlockProperties::kTag);
            auto& sprite = root.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = skin;
            sprite.sortingOrder = kBlockOrder;
            // Blocks stay where they are put unless their mover moves them.
            engine::Rigidbody2DDef bodyDef;
            bodyDef.bodyType = engine::BodyType::Kinematic;
            auto& body = root.AddComponent<engine::Rigidbody2D>(bodyDef);
            engine::BoxCollider2DDef boxDef;
            boxDef.size = {skin->width(), skin->height()};
            root.AddComponent<engine::BoxCollider2D>(boxDef);
            root.AddComponent<BlockProperties>();
            auto& mover = root.AddComponent<BlockMovement>();
            mover._rb = &body;
            mover.maxMovementLeft = -5;
            mover.maxMovementRight = 5;
          }};
}

engine::TemplateOf<BlockEffect> MarkerTemplate(const GameData& data) {
  const engine::SpritePtr skin = data.blocks.Items.front().img;
  return {"BlockEffect", [skin](engine::GameObject& root) {
            auto& sprite = root.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = skin;
            sprite.sortingOrder = kMarkerOrder;
            auto& marker = root.AddComponent<BlockEffect>();
            marker._spRdr = &sprite;
          }};
}

}  // namespace game
