// Synthesiser: effects mixed from tones, and songs rendered whole by the note sequencer.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/audio/ToneRenderer.h"

namespace engine {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kEndFadeSeconds = 0.006;

// One tone rendered whole.
std::vector<float> RenderTone(const Voice& v, double f0, double f1, double gate,
                              std::uint32_t seed) {
  ToneRenderer tone(v, f0, f1, gate, seed);
  std::vector<float> out(static_cast<std::size_t>(tone.frameCount()));
  tone.Render(out.data(), tone.frameCount());
  return out;
}

// Scales quiet mixes up as well as loud ones down. For -3 dB the target is 0.708, so a peak of 2
// gets a gain of 0.354. Silence is left alone, as its gain would divide by zero.
void NormaliseTo(std::vector<float>& samples, float peakDb) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
  for (float& s : samples) s *= gain;
}

}  // namespace

std::optional<float> NoteFrequency(std::string_view name) {
  static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) return std::nullopt;
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kOffsets[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i >= name.size()) return std::nullopt;
  bool negative = false;
  if (name[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one digit must be left, so "C10" is refused here.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
  const int octave = negative ? -(name[i] - '0') : name[i] - '0';
  if (octave < -1) return std::nullopt;
  // A4 gives 5 * 12 + 9 = 69, hence 440 Hz. Accidentals may cross the octave: Cb4 is 59, the same
  // as B3.
  const int midi = (octave + 1) * 12 + semitone;
  return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

int EffectFrameCount(const EffectDef& def) {
  double length = 0;
  for (const EffectLayer& layer : def.layers)
    length = std::max<double>(length, layer.start + layer.length);
  return static_cast<int>(std::ceil(length * kRate));
}

std::vector<float> RenderEffectSamples(const EffectDef& def) {
  std::vector<float> mix(static_cast<std::size_t>(EffectFrameCount(def)));
  std::uint32_t seed = 1;
  for (const EffectLayer& layer : def.layers) {
    // Release is part of the layer's length: 0.1 s with a 0.05 s release holds the key for 0.05 s.
    // A release longer than the layer leaves a gate of 0 and is cut to the length below.
    const double gate = std::max<double>(layer.length - layer.voice.envelope.release, 0);
    Voice voice = layer.voice;
    voice.envelope.release = std::min(voice.envelope.release, layer.length);
    const std::vector<float> tone = RenderTone(voice, layer.freq, layer.freqEnd, gate, seed++);
    const auto offset = static_cast<std::size_t>(std::lround(layer.start * kRate));
    for (std::size_t i = 0; i < tone.size() && offset + i < mix.size(); ++i)
      mix[offset + i] += tone[i];
  }
  NormaliseTo(mix, def.peakDb);
  const auto fade =
      std::min<std::size_t>(mix.size(), static_cast<std::size_t>(kEndFadeSeconds * kRate));
  // Starts at the last sample, which becomes exactly 0. It runs after normalising, so the peak is
  // measured on the unfaded mix.
  for (std::size_t i = 0; i < fade; ++i) {
    mix[mix.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  return mix;
}

AudioClipPtr RenderEffect(const EffectDef& def) {
  return std::make_shared<const AudioClip>(def.name, 1, RenderEffectSamples(def));
}

double SongLoopSeconds(const SongDef& def) {
  return def.bars * def.beatsPerBar * 60.0 / def.bpm;
}

namespace {

// One track over the whole loop, stereo, with its own noise seeds so tracks can render apart.
std::vector<float> RenderTrack(const Track& track, std::size_t trackIndex, double beatSeconds,
                               double loopBeats, std::size_t loopFrames) {
  std::vector<float> mix(loopFrames * 2);
  double patternBeats = 0;
  for (const Note& n : track.notes) patternBeats += n.beats;
  // Notes that add up to no time would never move the beat on, and the loop below would not end.
  if (patternBeats <= 0) return mix;
  // Equal-power panning: the centre gives a gain of 1 on both sides, full right gives 0 and 1.414.
  const double angle = (std::clamp(track.pan, -1.0f, 1.0f) + 1) * std::numbers::pi / 4;
  const float left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2);
  const float right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
  const double bendRatio = std::exp2(track.bend / 12.0);
  // Leaves room for 100003 tones in a track before its seeds reach those of the next.
  auto seed = static_cast<std::uint32_t>(trackIndex * 100003u + 1);
  for (double beat = 0; beat < loopBeats - 1e-9;) {
    for (const Note& note : track.notes) {
      if (beat >= loopBeats - 1e-9) break;
      // Worked out from the beat rather than from the previous note's end, so rounding to frames
      // does not add up over the loop. The 1e-9 slack in the loop tests keeps a rounding error in
      // the beat sum from starting one more note at the end.
      const auto startFrame = static_cast<std::size_t>(std::lround(beat * beatSeconds * kRate));
      const double gate = note.beats * beatSeconds * track.gate;
      for (float freq : note.freqs) {
        const double end = track.bend != 0 ? freq * bendRatio : 0;
        const std::vector<float> tone = RenderTone(track.voice, freq, end, gate, seed++);
        for (std::size_t i = 0; i < tone.size(); ++i) {
          // Needs loopFrames above 0, which RenderSongSamples checks first. A tone longer than the
          // loop wraps more than once and adds to itself.
          const std::size_t frame = (startFrame + i) % loopFrames;
          mix[frame * 2] += tone[i] * left;
          mix[frame * 2 + 1] += tone[i] * right;
        }
      }
      beat += note.beats;
    }
  }
  return mix;
}

}  // namespace

int SongFrameCount(const SongDef& def) {
  return static_cast<int>(std::lround(SongLoopSeconds(def) * kRate));
}

std::vector<float> RenderSongSamples(const SongDef& def) {
  const double beatSeconds = 60.0 / def.bpm;
  const double loopBeats = static_cast<double>(def.bars) * def.beatsPerBar;
  const auto loopFrames = static_cast<std::size_t>(SongFrameCount(def));
  std::vector<float> mix(loopFrames * 2);
  if (loopFrames == 0) return mix;
  // Tracks are rendered one by one on the calling thread (the browser build has no threads) and
  // summed in their order, so the result is the same every time.
  for (std::size_t t = 0; t < def.tracks.size(); ++t) {
    const std::vector<float> part =
        RenderTrack(def.tracks[t], t, beatSeconds, loopBeats, loopFrames);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += part[i];
  }
  // Normalised only after summing, so the balance between tracks is kept.
  NormaliseTo(mix, def.peakDb);
  return mix;
}

AudioClipPtr RenderSong(const SongDef& def) {
  return std::make_shared<const AudioClip>(def.name, 2, RenderSongSamples(def));
}

}  // namespace engine
