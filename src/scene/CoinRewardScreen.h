// The reward screens: the coin reward screen with its gift box, coin bursts, amount, close and
// double buttons; the daily reward timer; and the self-contained reward panel. Each stage stands
// far from the tower with its own camera, drawn over the main screens.
#pragma once

#include "engine/Ref.h"
#include "engine/anim/AnimatorController.h"
#include "scene/GameData.h"

namespace engine {
class Application;
class Text;
}  // namespace engine

namespace game {

// The caption the language manager sets.
struct CoinRewardLabels {
  engine::Ref<engine::Text> _multiCoinGetText;
};

// Builds the screens and wires the game-over screen to the coin reward screen.
CoinRewardLabels BuildRewardScreens(engine::Application& app, const GameData& data);

// The gift box: "Empty" holds the closed box and leads into "Open", which shakes it (calling
// Anim_GiftBoxShake) and throws the lid off with a burst (Anim_CoinBurst) before the credit.
engine::AnimatorController GiftBoxAnimations();

}  // namespace game
