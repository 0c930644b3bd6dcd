// The sound definitions: effects and songs parsed from one input. An accepted definition must be
// short enough to render at start-up; short ones are rendered, so the synthesiser sees them too.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/audio/SoundDefinitions.h"
#include "engine/audio/Synth.h"

namespace {

// What the fuzzer renders per input: enough to run every voice path, quick enough to explore.
constexpr double kRenderSeconds = 0.5;
// Past this a definition would take the start-up minutes (the loaders must refuse it).
constexpr double kAcceptedSeconds = 300;

double EffectSeconds(const engine::EffectDef& def) {
  double end = 0;
  for (const engine::EffectLayer& layer : def.layers)
    end = std::max<double>(end, layer.start + layer.length + layer.voice.envelope.release);
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  for (const engine::EffectDef& def : engine::ParseEffectDefs(text, "effects.json", error)) {
    if (EffectSeconds(def) <= kRenderSeconds) engine::RenderEffect(def);
  }
  for (const engine::SongDef& song : engine::ParseSongDefs(text, "music.json", error)) {
    const double seconds = engine::SongLoopSeconds(song);
    if (seconds > kAcceptedSeconds) {
      std::cerr << "FUZZ: song " << song.name << " accepted with a loop of " << seconds << " s\n";
      std::abort();
    }
    if (seconds <= kRenderSeconds) engine::RenderSong(song);
  }
  return 0;
}
