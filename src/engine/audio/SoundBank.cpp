// LoadSoundBank: reads and checks both definition files, then makes a lazy clip per definition
// whose first use reads the clip cache or synthesises (and stores) the samples.
#include "engine/audio/SoundBank.h"

#include <vector>

#include "engine/audio/SongSource.h"
#include "engine/audio/SoundDefinitions.h"

namespace engine {
namespace {

// A clip of `frames` frames made by `render`, going through `cache` when there is one.
template <class Render>
AudioClipPtr LazyClip(const std::string& name, int channels, int frames, std::uint64_t key,
                      std::shared_ptr<const ClipCache> cache, Render render) {
  return std::make_shared<const AudioClip>(
      name, channels, frames,
      [name, channels, frames, key, cache = std::move(cache), render = std::move(render)] {
        const auto count = static_cast<std::size_t>(frames) * channels;
        if (cache) {
          if (auto stored = cache->Load(name, key, count)) return std::move(*stored);
        }
        std::vector<float> samples = render();
        if (cache) cache->Store(name, key, samples);
        return samples;
      });
}

}  // namespace

SoundBank LoadSoundBank(const std::string& soundsDir, std::string& error,
                        std::shared_ptr<const ClipCache> cache) {
  error.clear();
  const std::string effectsPath = soundsDir + "/effects.json";
  const std::string musicPath = soundsDir + "/music.json";
  std::string effectsText, musicText;
  if (!ReadSoundFile(effectsPath, effectsText, error)) return {};
  const std::vector<EffectDef> effects = ParseEffectDefs(effectsText, effectsPath, error);
  if (!error.empty()) return {};
  if (!ReadSoundFile(musicPath, musicText, error)) return {};
  const std::vector<SongDef> songs = ParseSongDefs(musicText, musicPath, error);
  if (!error.empty()) return {};
  for (const SongDef& song : songs) {
    for (const EffectDef& effect : effects) {
      if (effect.name == song.name) {
        error = "AUDIO: " + musicPath + " song " + song.name +
                ": an effect in effects.json has the same name";
        return {};
      }
    }
  }

  // Both files go into every key: an effect may be built on another ("base"), and a changed
  // file renders everything again rather than risk an old clip.
  const std::uint64_t definitions = ClipCache::DefinitionsKey(effectsText + '\0' + musicText);
  SoundBank bank;
  for (const EffectDef& effect : effects) {
    bank[effect.name] =
        LazyClip(effect.name, 1, EffectFrameCount(effect), ClipCache::Key(effect.name, definitions),
                 cache, [effect] { return RenderEffectSamples(effect); });
  }
  for (const SongDef& song : songs) {
    bank[song.name] = std::make_shared<const AudioClip>(
        song.name, 2, SongFrameCount(song),
        std::make_shared<SongSource>(song, cache, ClipCache::Key(song.name, definitions)));
  }
  return bank;
}

SoundBankPreparer::SoundBankPreparer(const SoundBank& bank) {
  // Songs (the streamed clips) first: the music starts before most effects are needed.
  for (const auto& [name, clip] : bank) {
    if (clip->IsStreamed()) clips_.push_back(clip);
  }
  for (const auto& [name, clip] : bank) {
    if (!clip->IsStreamed()) clips_.push_back(clip);
  }
}

bool SoundBankPreparer::Step(std::chrono::steady_clock::duration budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  while (next_ < clips_.size()) {
    if (clips_[next_]->PrepareStep()) ++next_;
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return next_ == clips_.size();
}

void PrepareSoundBank(const SoundBank& bank) {
  SoundBankPreparer preparer(bank);
  while (!preparer.Step(std::chrono::hours(1))) {
  }
}

}  // namespace engine
