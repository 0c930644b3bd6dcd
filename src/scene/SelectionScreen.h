// The selection screen: the carousel of characters, accessories and block skins seen by a camera
// of its own, with the category tabs, the select/lock marks, the select button and the way back.
#pragma once

#include "scene/GameData.h"

namespace engine {
class Application;
}

namespace game {

class UIManager;

// Where the carousel lies on screen: the row keeps inside this band of the screen's height
// (fractions from the bottom) and no button of the screen enters it.
inline constexpr float kCarouselBandBottom = 0.4f;
inline constexpr float kCarouselBandTop = 0.6f;

void BuildSelectionScreen(engine::Application& app, const GameData& data, UIManager& ui);

}  // namespace game
