// The back key's part of the scene: the handler, with the exit question in the device's language,
// and the panels the key closes, each with what one press does there.
#pragma once

namespace engine {
class Application;
}

namespace game {

// After the screens, the curtain and the language manager are built.
void BuildBackKey(engine::Application& app);

}  // namespace game
