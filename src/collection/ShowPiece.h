// Copies of an item's template made to be looked at (a carousel entry, a capsule's prize), not
// played with: their bodies leave the physics, so a character on show neither falls nor collides.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace game {

// Takes every rigid body of `piece` and its descendants out of the simulation.
void MakeShowPiece(engine::GameObject& piece);
// A show piece of `item` as a child of `parent` at local position (0, 0, 0).
engine::GameObject& CopyShowPiece(const engine::Template& item, engine::GameObject& parent);

}  // namespace game
