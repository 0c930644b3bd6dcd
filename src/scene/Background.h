// The background layers of the game scene: sky panel, cloud and star fields, fliers and their
// spawn points, carried by the camera so the scenery keeps to the screen while the tower grows.
#pragma once

#include "scene/GameData.h"

namespace engine {
class GameObject;
}

namespace game {

// Builds the background under `camera` and gives the camera the day sky; `grass` is the ground at
// the foot of the tower, which the background removes once it is far below.
void BuildBackground(const GameData& data, engine::GameObject& camera, engine::GameObject& grass);

}  // namespace game
