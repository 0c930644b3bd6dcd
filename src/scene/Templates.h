// Templates of the game scene: object trees copied at run time.
#pragma once

#include "engine/Template.h"
#include "play/BlockEffect.h"
#include "play/BlockProperties.h"
#include "scene/GameData.h"

namespace game {

// Sorting orders of world sprites: blocks, their glow markers on top.
inline constexpr int kBlockOrder = 10;
inline constexpr int kMarkerOrder = 11;

engine::TemplateOf<BlockProperties> BlockTemplate(const GameData& data);
engine::TemplateOf<BlockEffect> MarkerTemplate(const GameData& data);

}  // namespace game
