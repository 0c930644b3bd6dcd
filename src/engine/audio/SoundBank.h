// Every clip the game can play, from the definitions in a sounds folder (effects.json and
// music.json), looked up by name. Loading reads and checks the definitions only. Effects are
// lazy clips, rendered (or read from the clip cache) when first needed; songs are streamed
// clips, synthesised as they play, whose preparation (their peak, which the cache keeps) runs
// once before.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipCache.h"

namespace engine {

using SoundBank = std::map<std::string, AudioClipPtr>;

// Empty with `error` set ("AUDIO: ...") when a file is missing or a definition is broken, or an
// effect and a song share a name. With a `cache`, rendered clips are read from it and stored in
// it; without one every clip is synthesised.
SoundBank LoadSoundBank(const std::string& soundsDir, std::string& error,
                        std::shared_ptr<const ClipCache> cache = nullptr);

// Prepares every clip not prepared yet, the songs first, on the calling thread.
void PrepareSoundBank(const SoundBank& bank);

// The same a little at a time, for a loop without threads that lends it part of each frame.
class SoundBankPreparer {
 public:
  explicit SoundBankPreparer(const SoundBank& bank);
  // Takes steps (each a few milliseconds at most) until `budget` has passed; true once every
  // clip is ready.
  bool Step(std::chrono::steady_clock::duration budget);

 private:
  std::vector<AudioClipPtr> clips_;
  std::size_t next_ = 0;
};

}  // namespace engine
