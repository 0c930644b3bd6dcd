// The scene's screens: the main canvas with the header, the start and game-over groups and the
// settings panel, bound to the screen manager; and the title curtain.
#pragma once

#include "scene/GameData.h"

namespace engine {
class Application;
}

namespace game {

void BuildScreens(engine::Application& app, const GameData& data);
void BuildCurtain(engine::Application& app, const GameData& data);

}  // namespace game
