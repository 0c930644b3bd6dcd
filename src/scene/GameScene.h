// The one game scene as designer data: which objects exist, their fields, the templates and the
// wiring between them. Rebuilt from scratch on every reload.
#pragma once

#include "scene/GameData.h"

namespace engine {
class Application;
class Renderer;
}  // namespace engine

namespace game {

void BuildGameScene(engine::Application& app, const GameData& data);

// Draws the user interface on top of the world in `renderer`.
void AddGameOverlays(engine::Renderer& renderer, engine::Application& app);

}  // namespace game
