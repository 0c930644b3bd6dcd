// Templates of the game scene: object trees copied at run time.
#pragma once

#include "collection/SelectItem.h"
#include "engine/Template.h"
#include "play/BlockEffect.h"
#include "play/BlockProperties.h"
#include "scene/GameData.h"

namespace game {

// Sorting orders of world sprites, back to front.
inline constexpr int kRigOrder = 5;
inline constexpr int kBlockOrder = 10;
inline constexpr int kMarkerOrder = 11;
inline constexpr int kCoinOrder = 15;
inline constexpr int kCharaOrder = 20;
inline constexpr int kPartsOrder = 21;
inline constexpr int kClawOrder = 22;   // the rig's jaws in front of the head they hold
inline constexpr int kStandOrder = 19;  // under the accessory shown on it
inline constexpr int kCoverOrder = 40;  // over everything an entry shows

engine::TemplateOf<BlockProperties> BlockTemplate(const GameData& data);
engine::TemplateOf<BlockEffect> MarkerTemplate(const GameData& data);
engine::Template CoinTemplate(const GameData& data);
engine::Template CharacterTemplate(const engine::SpritePtr& sprite,
                                   const TuningData::Character& tuning);
engine::Template PartsTemplate(const engine::SpritePtr& sprite);
// Carousel entries (also the frames of a capsule's prize): the item is added by whoever copies
// them; each carries a lock cover, hidden for unlocked items. A block entry shows the skin on its
// own sprite; an accessory entry stands the accessory on a neutral stand.
engine::TemplateOf<SelectCharacter> CharaEntryTemplate(const GameData& data);
engine::TemplateOf<SelectParts> PartsEntryTemplate(const GameData& data);
engine::TemplateOf<SelectBlock> BlockEntryTemplate(const GameData& data);
// Gives every character and accessory item its template.
void AttachTemplates(GameData& data);

}  // namespace game
