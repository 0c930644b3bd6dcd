#include "scene/Templates.h"

#include "collection/PartsCtr.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "play/BlockMovement.h"
#include "play/CharaCtr.h"
#include "play/CoinController.h"
#include "play/CoinCtr.h"
#include "scene/Animations.h"

namespace game {

engine::TemplateOf<BlockProperties> BlockTemplate(const GameData& data) {
  const engine::SpritePtr skin = data.blocks.Items.front().img;
  const TuningData::Blocks tuning = data.tuning.blocks;
  return {"Block", [skin, tuning](engine::GameObject& root) {
            root.SetTag(BlockProperties::kTag);
            auto& sprite = root.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = skin;
            sprite.sortingOrder = kBlockOrder;
            // Blocks stay where they are put unless their mover moves them.
            engine::Rigidbody2DDef bodyDef;
            bodyDef.bodyType = engine::BodyType::Kinematic;
            bodyDef.interpolation = engine::RigidbodyInterpolation2D::Interpolate;
            auto& body = root.AddComponent<engine::Rigidbody2D>(bodyDef);
            engine::BoxCollider2DDef boxDef;
            boxDef.size = {skin->width(), skin->height()};
            root.AddComponent<engine::BoxCollider2D>(boxDef);
            root.AddComponent<BlockProperties>();
            auto& mover = root.AddComponent<BlockMovement>();
            mover._rb = &body;
            mover.maxMovementLeft = tuning.maxMovementLeft;
            mover.maxMovementRight = tuning.maxMovementRight;
          }};
}

// Wears the same skin as a block but sorts one step above it (11 against 10), so it shows over the
// block it covers. It gets no body or collider here. The block list must not be empty.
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

// Splits the coin in two: the root carries the trigger and CoinCtr, the child carries the picture
// and the CoinController that points back to the root.
engine::Template CoinTemplate(const GameData& data) {
  const engine::SpritePtr sprite = data.sprites.coin;
  const float sinkSeconds = data.tuning.coins.sinkSeconds;
  return {"Coin", [sprite, sinkSeconds](engine::GameObject& root) {
            engine::BoxCollider2DDef trigger;
            trigger.size = {sprite->width(), sprite->height()};
            trigger.isTrigger = true;
            root.AddComponent<engine::BoxCollider2D>(trigger);
            root.AddComponent<CoinCtr>().sinkSeconds = sinkSeconds;
            // The picture spins and bobs; the pickup stays on the block.
            engine::GameObject& visual = root.CreateChild("Visual");
            auto& renderer = visual.AddComponent<engine::SpriteRenderer>();
            renderer.sprite = sprite;
            renderer.sortingOrder = kCoinOrder;
            visual.AddComponent<CoinController>()._coin = &root;
          }};
}

engine::Template CharacterTemplate(const engine::SpritePtr& sprite,
                                   const TuningData::Character& tuning) {
  return {"Chara", [sprite, tuning](engine::GameObject& root) {
            root.SetTag(CharaCtr::kTag);
            engine::Rigidbody2DDef bodyDef;
            bodyDef.mass = tuning.mass;
            bodyDef.gravityScale = tuning.gravityScale;
            bodyDef.constraints = engine::RigidbodyConstraints2D::FreezePositionX |
                                  engine::RigidbodyConstraints2D::FreezeRotation;
            bodyDef.interpolation = engine::RigidbodyInterpolation2D::Interpolate;
            auto& body = root.AddComponent<engine::Rigidbody2D>(bodyDef);
            // A little narrower than the picture, feet on its bottom edge.
            const float w = sprite->width();
            const float h = sprite->height();
            engine::BoxCollider2DDef box;
            box.size = {w * 0.7f, h * 0.92f};
            box.offset = {0, -h * 0.04f};
            box.friction = 0;
            root.AddComponent<engine::BoxCollider2D>(box);

            engine::GameObject& picture = root.CreateChild("Body");
            auto& renderer = picture.AddComponent<engine::SpriteRenderer>();
            renderer.sprite = sprite;
            renderer.sortingOrder = kCharaOrder;
            // The foot point sits a hair above the collider's bottom: a landing contact may be
            // reported with the feet a few hundredths inside the block's top.
            engine::GameObject& foot = root.CreateChild("Foot");
            foot.transform().SetLocalPosition({0, -h * 0.5f + 0.05f, 0});

            auto& animator = root.AddComponent<engine::Animator>();
            animator.controller = CharacterAnimations();
            auto& chara = root.AddComponent<CharaCtr>();
            chara._rb = &body;
            chara._animator = &animator;
            chara._footTf = &foot;
            chara.jumpForce = tuning.jumpForce;
            chara.dropDelay = tuning.dropDelay;
            chara.bodyOffDelay = tuning.bodyOffDelay;
            chara.strikeImpulse = tuning.strikeImpulse;
            chara.fallDepth = tuning.fallDepth;
          }};
}

// Reads no size from the sprite, unlike CharacterTemplate, whose builder dereferences it.
engine::Template PartsTemplate(const engine::SpritePtr& sprite) {
  return {"Parts", [sprite](engine::GameObject& root) {
            auto& renderer = root.AddComponent<engine::SpriteRenderer>();
            renderer.sprite = sprite;
            renderer.sortingOrder = kPartsOrder;
            root.AddComponent<PartsCtr>()._partsSpr.emplace_back(&renderer);
          }};
}

namespace {

// Shared part of the three carousel entries. Entry must be a component with a `coverSprite` that
// accepts a SpriteRenderer pointer; the cover is a child, so it can be handled apart from the
// root's own picture.
template <class Entry>
Entry& AddEntry(engine::GameObject& root, const engine::SpritePtr& cover) {
  auto& entry = root.AddComponent<Entry>();
  engine::GameObject& lock = root.CreateChild("Cover");
  lock.transform().SetLocalPosition({0, 0, -1});
  auto& sprite = lock.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = cover;
  sprite.sortingOrder = kCoverOrder;
  entry.coverSprite = &sprite;
  return entry;
}

}  // namespace

engine::TemplateOf<SelectCharacter> CharaEntryTemplate(const GameData& data) {
  const engine::SpritePtr cover = data.sprites.lockCover;
  return {"SelectCharacter",
          [cover](engine::GameObject& root) { AddEntry<SelectCharacter>(root, cover); }};
}

engine::TemplateOf<SelectParts> PartsEntryTemplate(const GameData& data) {
  const engine::SpritePtr cover = data.sprites.lockCover;
  const engine::SpritePtr stand = data.sprites.stand;
  return {"SelectParts", [cover, stand](engine::GameObject& root) {
            auto& sprite = root.CreateChild("Stand").AddComponent<engine::SpriteRenderer>();
            sprite.sprite = stand;
            sprite.sortingOrder = kStandOrder;
            AddEntry<SelectParts>(root, cover);
          }};
}

engine::TemplateOf<SelectBlock> BlockEntryTemplate(const GameData& data) {
  const engine::SpritePtr cover = data.sprites.lockCover;
  // An empty block list gives a null skin here, and the entry is still built.
  const engine::SpritePtr skin = data.blocks.Items.empty() ? nullptr : data.blocks.Items[0].img;
  return {"SelectBlock", [cover, skin](engine::GameObject& root) {
            auto& sprite = root.AddComponent<engine::SpriteRenderer>();
            sprite.sprite = skin;
            sprite.sortingOrder = kBlockOrder;
            AddEntry<SelectBlock>(root, cover);
          }};
}

// Run this once sprites and tuning are filled in: each template copies them at this moment, so
// later changes to an item's sprite or to the tuning do not reach it. All characters share one
// tuning and differ only by sprite, which also sets their collider size.
void AttachTemplates(GameData& data) {
  for (auto& item : data.characters.Items)
    item.obj = CharacterTemplate(item.sprite, data.tuning.character);
  for (auto& item : data.parts.Items) item.obj = PartsTemplate(item.sprite);
}

}  // namespace game
