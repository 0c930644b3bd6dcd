// Synthesiser: band-limited oscillators, envelopes, filters and the note sequencer.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace engine {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Length of the ramp to silence that RenderEffectSamples puts on the end of an effect; songs get
// none, as it would break their seam.
constexpr double kEndFadeSeconds = 0.006;
constexpr int kControlFrames = 16;

// Shape of decays and releases: 1 at x = 0 falling to exactly 0 at x = 1, fast at first.
double Fall(double x) {
  // Taking the tail off and rescaling pins both ends, since a bare exponential would still be at
  // about 0.018 at x = 1. Halfway, Fall(0.5) is (0.1353 - 0.0183) / 0.9817, about 0.12.
  static const double kTail = std::exp(-4.0);
  if (x >= 1) return 0;
  return (std::exp(-4.0 * x) - kTail) / (1 - kTail);
}

// Level at t seconds after the key goes down, ignoring the gate. RenderTone also calls it at the
// gate itself to learn where the release starts. A zero attack or decay fails its test, so nothing
// is divided by zero.
double EnvelopeWhileHeld(const Envelope& e, double t) {
  if (t < e.attack) {
    const double x = t / e.attack;
    return x * x * (3 - 2 * x);  // smooth start, no click
  }
  t -= e.attack;
  if (t < e.decay) return e.sustain + (1 - e.sustain) * Fall(t / e.decay);
  return e.sustain;
}

// Cancels the step of a saw or square edge at phase 0 (PolyBLEP).
double Blep(double p, double dt) {
  if (p < dt) {
    p /= dt;
    return p + p - p * p - 1;
  }
  if (p > 1 - dt) {
    p = (p - 1) / dt;
    return p * p + p + p + 1;
  }
  return 0;
}

// A linear congruential generator that relies on 32-bit wrap-around. The top 24 bits divided by
// 2^23, less 1, give values from -1 to just below 1.
struct Noise {
  std::uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// One tone: `f0` gliding to `f1`, key held for `gate` seconds, then released.
std::vector<float> RenderTone(const Voice& v, double f0, double f1, double gate,
                              std::uint32_t seed) {
  const Envelope& env = v.envelope;
  const double total = gate + env.release;
  const int frames = static_cast<int>(std::ceil(total * kRate));
  std::vector<float> out(std::max(frames, 0));
  const double sweepTime = v.sweepTime > 0 ? v.sweepTime : total;
  // A note let go during its attack or decay falls from the level it had reached, not from
  // sustain, so the level does not jump at the gate.
  const double releaseFrom = EnvelopeWhileHeld(env, gate);
  // An end pitch of 0 means no sweep, which is how RenderTrack passes a track without bend.
  const bool sweeping = f1 > 0 && f1 != f0;
  const bool gliding = v.lowpass > 0 && v.lowpassEnd > 0 && v.lowpassEnd != v.lowpass;
  // Coefficient of a one-pole filter: the share of the gap to the input closed each sample, near 0
  // for a low cutoff and towards 1 for a high one.
  auto lowpassCoeff = [](double cutoff) { return 1 - std::exp(-kTwoPi * cutoff / kRate); };
  const double hpCoeff = v.highpass > 0 ? lowpassCoeff(v.highpass) : 0;
  double lpCoeff = v.lowpass > 0 ? lowpassCoeff(v.lowpass) : 1;
  // The multiplication spreads neighbouring seeds apart, as callers just count upwards. The same
  // seed gives the same noise on each render.
  Noise noise{seed * 2654435761u + 12345u};
  double held = noise.Next();
  double phase = 0;
  double lp1 = 0, lp2 = 0, hp = 0;
  // Pitch, level and the gliding cutoff change slowly: they are worked out every kControlFrames
  // frames and followed in straight lines between, which keeps the exp/pow/sin calls off the
  // per-sample path (a minute of chords is millions of samples).
  struct Control {
    double f, level, lpCoeff;
  };
  auto control = [&](double t) {
    Control c{f0, 0, lpCoeff};
    if (sweeping) {
      // Past sweepTime the end pitch holds. Halfway from 440 to 880 Hz the exponential sweep is at
      // 622 Hz, an even musical step, and the linear one at 660 Hz.
      const double u = std::min(t / sweepTime, 1.0);
      c.f = v.sweep == Sweep::Exponential ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
    }
    if (v.vibratoDepth > 0 && v.vibratoRate > 0) {
      c.f *= std::exp2(v.vibratoDepth / 12.0 * std::sin(kTwoPi * v.vibratoRate * t));
    }
    c.level = t < gate ? EnvelopeWhileHeld(env, t)
                       : releaseFrom * Fall((t - gate) / std::max<double>(env.release, 1e-6));
    if (gliding) {
      const double cutoff =
          v.lowpass * std::pow(v.lowpassEnd / v.lowpass, std::min(t / total, 1.0));
      c.lpCoeff = lowpassCoeff(cutoff);
    }
    return c;
  };
  Control from = control(0), to = from;
  for (int i = 0; i < frames; ++i) {
    const int step = i % kControlFrames;
    if (step == 0) {
      // Each block starts from the values the last one aimed at, so pitch, level and cutoff join
      // without a step. The weight below runs from 0 to 15/16, and the next block supplies the end
      // point.
      from = i == 0 ? from : to;
      to = control((i + kControlFrames) / kRate);
    }
    const double w = static_cast<double>(step) / kControlFrames;
    const double f = from.f + (to.f - from.f) * w;
    const double level = from.level + (to.level - from.level) * w;
    lpCoeff = from.lpCoeff + (to.lpCoeff - from.lpCoeff) * w;
    const double dt = std::min(f / kRate, 1.0);
    double s = 0;
    switch (v.wave) {
      case Wave::Sine:
        s = std::sin(kTwoPi * phase);
        break;
      case Wave::Triangle:
        // Rises from -1 at phase 0 to 1 at 0.5 and back. It has corners but no jumps, so it takes
        // no Blep.
        s = 1 - 4 * std::fabs(phase - 0.5);
        break;
      case Wave::Saw:
        s = 2 * phase - 1 - Blep(phase, dt);
        break;
      case Wave::Square: {
        const double duty = v.duty;
        s = phase < duty ? 1 : -1;
        // The rising edge is at phase 0 and the falling one at duty; the shifted phase is 0
        // exactly there. With duty 0.25 the mean is -0.5, so centring moves the two levels to 1.5
        // and -0.5.
        s += Blep(phase, dt) - Blep(std::fmod(phase + 1 - duty, 1.0), dt);
        s -= 2 * duty - 1;  // keep it centred for narrow duties
        break;
      }
      case Wave::Noise:
        s = held;
        break;
    }
    phase += dt;
    if (phase >= 1) {
      phase -= std::floor(phase);
      if (v.wave == Wave::Noise) held = noise.Next();
    }
    // At a frequency of 0 or less the phase never wraps, so without this the noise would stay
    // stuck on one value.
    if (v.wave == Wave::Noise && (f <= 0 || f >= kRate)) held = noise.Next();

    if (v.lowpass > 0) {
      lp1 += lpCoeff * (s - lp1);
      lp2 += lpCoeff * (lp1 - lp2);
      s = lp2;
    }
    // What the low-pass state follows is taken away, leaving the part above the cutoff.
    if (hpCoeff > 0) {
      hp += hpCoeff * (s - hp);
      s -= hp;
    }
    out[i] = static_cast<float>(s * level * v.volume);
  }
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
