// The synthesiser: renders sound effects (layers of swept, enveloped, filtered oscillators) and
// looping music (a note sequencer over tracks of instruments) into AudioClips. Definitions are
// plain structs; SoundDefinitions reads them from JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class Sweep { Exponential, Linear };

// Levels go 0 -> 1 over `attack`, fall to `sustain` over `decay`, hold while the gate is open,
// then fall to 0 over `release`. Times in seconds, curves exponential-like.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
};

// How a voice sounds, apart from its pitch and length.
struct Voice {
  Wave wave = Wave::Sine;
  float duty = 0.5f;  // square only: the high part of a cycle
  Envelope envelope;
  float volume = 1;
  float lowpass = 0;       // Hz; 0 leaves the sound open
  float lowpassEnd = 0;    // Hz the cutoff glides to over the sound; 0 keeps it
  float highpass = 0;      // Hz; 0 is off
  float vibratoRate = 0;   // Hz
  float vibratoDepth = 0;  // semitones either way
  Sweep sweep = Sweep::Exponential;
  float sweepTime = 0;  // seconds from start to end pitch; 0 takes the whole sound
};

// One layer of an effect. Noise holds each random value for one cycle of `freq`, so a low
// frequency gives a rough, crunchy noise; 0 or anything at or above the sample rate is white.
struct EffectLayer {
  Voice voice;
  float freq = 440;
  float freqEnd = 0;    // 0 keeps the pitch
  float start = 0;      // seconds into the effect
  float length = 0.1f;  // seconds, release included
};

struct EffectDef {
  std::string name;
  std::vector<EffectLayer> layers;
  float peakDb = -3;  // the mix is scaled so its loudest sample sits here
};

// A step of a track: the frequencies sounding together (none for a rest) for `beats`.
struct Note {
  std::vector<float> freqs;
  float beats = 1;
};

// A track plays its notes over and over until the song's loop is full.
struct Track {
  std::string name;
  Voice voice;
  float gate = 0.9f;  // share of a note's length the key is held
  float pan = 0;      // -1 left .. 1 right
  float bend = 0;     // semitones each note glides by over the voice's sweep time
  std::vector<Note> notes;
};

struct SongDef {
  std::string name;
  float bpm = 120;
  int bars = 4;
  int beatsPerBar = 4;
  std::vector<Track> tracks;
  float peakDb = -9;
};

// "A4" -> 440, "C#5", "Bb3", octaves -1..9; nothing for anything else.
std::optional<float> NoteFrequency(std::string_view name);

// Changes whenever the same definition would render different samples, so clips saved by an
// older build are never taken for this one's.
inline constexpr std::uint32_t kSynthVersion = 1;

// Mono clip of the layers mixed, normalised to the peak and faded over its last few ms.
AudioClipPtr RenderEffect(const EffectDef& def);
// Stereo clip of exactly one loop (bars * beatsPerBar beats). Sound that rings past the loop end
// is folded back onto its start, so the clip loops without a seam.
AudioClipPtr RenderSong(const SongDef& def);
// Seconds in one loop of the song.
double SongLoopSeconds(const SongDef& def);

// The samples of the clips above, and their lengths in frames worked out without rendering.
std::vector<float> RenderEffectSamples(const EffectDef& def);
std::vector<float> RenderSongSamples(const SongDef& def);
int EffectFrameCount(const EffectDef& def);
int SongFrameCount(const SongDef& def);

}  // namespace engine
