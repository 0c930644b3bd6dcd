// Every clip the game can play, rendered once at start-up from the definitions in a sounds folder
// (effects.json and music.json), looked up by name.
#pragma once

#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

using SoundBank = std::map<std::string, AudioClipPtr>;

// Empty with `error` set ("AUDIO: ...") when a file is missing or a definition is broken, or an
// effect and a song share a name.
SoundBank LoadSoundBank(const std::string& soundsDir, std::string& error);

}  // namespace engine
