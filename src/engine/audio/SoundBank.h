// Every clip the game can play, from the definitions in a sounds folder (effects.json and
// music.json), looked up by name. Clips are lazy: loading reads and checks the definitions
// only, and a clip is rendered (or read from the clip cache) the first time it is played.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipCache.h"

namespace engine {

using SoundBank = std::map<std::string, AudioClipPtr>;

// Empty with `error` set ("AUDIO: ...") when a file is missing or a definition is broken, or an
// effect and a song share a name. With a `cache`, rendered clips are read from it and stored in
// it; without one every clip is synthesised.
SoundBank LoadSoundBank(const std::string& soundsDir, std::string& error,
                        std::shared_ptr<const ClipCache> cache = nullptr);

// Renders every clip not rendered yet, the songs (the longest) first, on the calling thread.
void PrepareSoundBank(const SoundBank& bank);

}  // namespace engine
