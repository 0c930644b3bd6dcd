// The words that come up over play: the record moment's "NEW BEST!" with the BEST box's flash,
// and the perfect-landing hint. Built into the main canvas's safe area, after the header and the
// tap hint, whose objects they use.
#pragma once

#include "scene/GameData.h"

namespace engine {
class GameObject;
}

namespace game {

void BuildPlayCallouts(engine::GameObject& safeArea, const GameData& data);

}  // namespace game
