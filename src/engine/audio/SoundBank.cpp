// LoadSoundBank: reads both definition files and renders the clips, the songs on their own
// threads (they take the longest) while this one renders the effects.
#include "engine/audio/SoundBank.h"

#include <future>
#include <vector>

#include "engine/audio/SoundDefinitions.h"

namespace engine {

SoundBank LoadSoundBank(const std::string& soundsDir, std::string& error) {
  const std::vector<EffectDef> effects = LoadEffectDefs(soundsDir + "/effects.json", error);
  if (!error.empty()) return {};
  const std::vector<SongDef> songs = LoadSongDefs(soundsDir + "/music.json", error);
  if (!error.empty()) return {};
  for (const SongDef& song : songs) {
    for (const EffectDef& effect : effects) {
      if (effect.name == song.name) {
        error = "AUDIO: " + soundsDir + "/music.json song " + song.name +
                ": an effect in effects.json has the same name";
        return {};
      }
    }
  }

  std::vector<std::future<AudioClipPtr>> jobs;
  for (const SongDef& song : songs) {
    jobs.push_back(std::async(std::launch::async, [&song] { return RenderSong(song); }));
  }
  SoundBank bank;
  for (const EffectDef& effect : effects) bank[effect.name] = RenderEffect(effect);
  for (auto& job : jobs) {
    AudioClipPtr clip = job.get();
    bank[clip->name()] = std::move(clip);
  }
  return bank;
}

}  // namespace engine
