// The `state` line of a scripted run: one JSON object describing the scene. Field names are
// stable; later features add fields.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Application;
}

namespace game {

nlohmann::ordered_json DumpState(engine::Application& app);
// The plays since the last call: entry, source, volume, muted, game time.
nlohmann::ordered_json DumpAudio(engine::Application& app);

}  // namespace game
