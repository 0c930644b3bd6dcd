// The capsule machine scene: the machine in its own corner of the world (far from the tower),
// its panel with a camera and a canvas of its own, and the wiring to the game-over screen.
#pragma once

#include "engine/anim/AnimatorController.h"
#include "scene/GameData.h"

namespace engine {
class Application;
}

namespace game {

// Builds the capsule panel (hidden) and hands it to the game-over group's capsule button.
void BuildCapsuleMachine(engine::Application& app, const GameData& data);

// The machine: at rest the display shines twinkle; "Open" turns the dial, drops a capsule,
// opens it and lifts the prize, calling the Anim_ hooks on the way.
engine::AnimatorController CapsuleMachineAnimations();

}  // namespace game
