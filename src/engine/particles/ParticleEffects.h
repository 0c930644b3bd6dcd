// Particle settings as designer data: one effect is a JSON object whose fields are named as in
// ParticleSettings; an effects file maps effect names to such objects. Bad data throws a
// ParticleError naming the file, the effect and the field.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/particles/ParticleSettings.h"

namespace engine {

// "PARTICLES: assets/data/effects.json perfect: field lifetime.min > lifetime.max"
class ParticleError : public std::runtime_error {
 public:
  explicit ParticleError(const std::string& message)
      : std::runtime_error("PARTICLES: " + message) {}
};

// Reads one effect. `where` names it in errors ("assets/data/effects.json perfect"). A "sprite"
// names a picture <spriteDir>/<name>.svg; with an empty spriteDir a named sprite is an error.
// Fields left out keep ParticleSettings' defaults; unknown fields are errors (a typo would
// otherwise go unnoticed).
//   ranges:  a number, or {"min": a, "max": b}
//   colours: "#RRGGBB", "#RRGGBBAA", or [r, g, b] / [r, g, b, a] with channels 0..1
//   eases:   names as in Ease ("Linear", "OutQuad", ...); space: "world" or "local"
ParticleSettings LoadParticleSettings(const nlohmann::json& json, const std::string& where,
                                      const std::string& spriteDir = "");
// Reads a file of named effects; sprites are looked for in the sprites folder beside the file's
// folder (assets/data/effects.json: assets/sprites).
std::map<std::string, ParticleSettings> LoadParticleEffects(const std::string& path);

}  // namespace engine
