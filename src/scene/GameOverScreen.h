// The game-over group of the main canvas: the result, the offers (continue and coins for an ad,
// the daily reward, the capsule machine), the retry and the small links, bound to the game-over
// screen's controller; and the continue count-down over a dimming layer outside the group.
#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "scene/GameData.h"

namespace engine {
class Text;
}

namespace game {

class UIManager;

// The captions the language manager sets.
struct GameOverLabels {
  engine::Ref<engine::Text> _rewardGetText;
  engine::Ref<engine::Text> _gachaItemText;
  engine::Ref<engine::Text> _adContinueText;
  engine::Ref<engine::Text> _adCoinGetText;
};

// Builds the group under `parent` (the canvas's safe area) and the count-down beside it, on
// the canvas itself.
GameOverLabels BuildGameOverGroup(engine::GameObject& parent, const GameData& data, UIManager& ui);

}  // namespace game
