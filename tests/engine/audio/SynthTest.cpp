// The synthesiser's output measured as a listener would: pitch by zero crossings, levels by peak
// and RMS in windows, clip lengths, the sequencer's loop length and its seamless wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Synth.h"

namespace engine {
namespace {

constexpr int kRate = AudioClip::kSampleRate;

EffectDef OneLayer(EffectLayer layer) {
  return EffectDef{.name = "test", .layers = {layer}, .peakDb = -3};
}

EffectLayer SteadySine(float freq, float length) {
  return EffectLayer{.voice = {.wave = Wave::Sine,
                               .envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0}},
                     .freq = freq,
                     .length = length};
}

// Upward zero crossings per second over frames [from, to) of channel 0.
double MeasuredPitch(const AudioClip& clip, int from, int to) {
  const auto& s = clip.samples();
  const int ch = clip.channels();
  int crossings = 0;
  int first = -1, last = -1;
  for (int i = from + 1; i < to; ++i) {
    if (s[(i - 1) * ch] < 0 && s[i * ch] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(kRate) / (last - first);
}

// Loudest sample of channel 0 between two times in seconds.
float WindowPeak(const AudioClip& clip, double from, double to) {
  const auto& s = clip.samples();
  const int last = std::min(clip.frameCount(), static_cast<int>(to * kRate));
  float peak = 0;
  for (int i = static_cast<int>(from * kRate); i < last; ++i) {
    peak = std::max(peak, std::fabs(s[i * clip.channels()]));
  }
  return peak;
}

// Amplitude of one frequency in channel 0 (a single-bin DFT).
double Strength(const AudioClip& clip, double freq) {
  const auto& s = clip.samples();
  double re = 0, im = 0;
  for (int i = 0; i < clip.frameCount(); ++i) {
    const double angle = 2 * 3.14159265358979 * freq * i / kRate;
    re += s[i * clip.channels()] * std::cos(angle);
    im += s[i * clip.channels()] * std::sin(angle);
  }
  return std::hypot(re, im) / clip.frameCount();
}

TEST(SynthTest, NoteNamesGiveEqualTemperedFrequencies) {
  const struct {
    const char* name;
    float hz;
  } table[] = {{"A4", 440.0f},    {"C4", 261.626f}, {"C5", 523.251f}, {"F#5", 739.989f},
               {"Bb3", 233.082f}, {"C-1", 8.176f},  {"B9", 15804.3f}, {"E2", 82.407f}};
  for (const auto& row : table) {
    const auto f = NoteFrequency(row.name);
    ASSERT_TRUE(f.has_value()) << row.name;
    EXPECT_NEAR(*f, row.hz, row.hz * 1e-4f) << row.name;
  }
  for (const char* bad : {"", "A", "H4", "C#", "a4", "C44", "C-2", "Cx4", "C4 "}) {
    EXPECT_FALSE(NoteFrequency(bad).has_value()) << '"' << bad << '"';
  }
}

TEST(SynthTest, SinePitchIsWithinOnePercent) {
  for (float freq : {110.0f, 440.0f, 1000.0f, 3520.0f}) {
    const AudioClipPtr clip = RenderEffect(OneLayer(SteadySine(freq, 0.5f)));
    EXPECT_NEAR(MeasuredPitch(*clip, 0, clip->frameCount()), freq, freq * 0.01) << freq;
  }
}

TEST(SynthTest, EffectLengthIsItsLongestLayerAndItsPeakIsTheTarget) {
  EffectDef def = OneLayer(SteadySine(300, 0.2f));
  EffectLayer late = SteadySine(600, 0.25f);
  late.start = 0.3f;
  def.layers.push_back(late);
  def.peakDb = -6;
  const AudioClipPtr clip = RenderEffect(def);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_NEAR(clip->length(), 0.55f, 1.0f / kRate);
  EXPECT_NEAR(clip->Peak(), std::pow(10.0f, -6 / 20.0f), 1e-4f);
  // A steady sine's RMS is its peak over root two.
  EXPECT_NEAR(clip->Rms(), clip->Peak() / std::sqrt(2.0f) * std::sqrt(0.45f / 0.55f), 0.01f);
  // The gap between the layers is silent and the clip ends faded to nothing.
  EXPECT_LT(WindowPeak(*clip, 0.21, 0.29), 1e-6f);
  EXPECT_LT(std::fabs(clip->samples().back()), 1e-3f);
}

TEST(SynthTest, EnvelopeRisesDecaysHoldsAndReleases) {
  EffectLayer layer = SteadySine(1000, 0.4f);
  layer.voice.envelope = {.attack = 0.05f, .decay = 0.05f, .sustain = 0.5f, .release = 0.1f};
  const AudioClipPtr clip = RenderEffect(OneLayer(layer));
  const float top = WindowPeak(*clip, 0.045, 0.055);
  EXPECT_NEAR(top, clip->Peak(), 0.02f);
  // Attack climbs: each quarter louder than the one before.
  EXPECT_LT(WindowPeak(*clip, 0.000, 0.012), WindowPeak(*clip, 0.012, 0.025));
  EXPECT_LT(WindowPeak(*clip, 0.012, 0.025), WindowPeak(*clip, 0.025, 0.037));
  EXPECT_LT(WindowPeak(*clip, 0.000, 0.002), 0.05f * top);
  // Held at the sustain level from the end of the decay to the gate (0.3 s).
  EXPECT_NEAR(WindowPeak(*clip, 0.12, 0.14), 0.5f * top, 0.02f * top);
  EXPECT_NEAR(WindowPeak(*clip, 0.27, 0.29), 0.5f * top, 0.02f * top);
  // Release falls steadily to silence.
  const float r1 = WindowPeak(*clip, 0.31, 0.33), r2 = WindowPeak(*clip, 0.34, 0.36),
              r3 = WindowPeak(*clip, 0.37, 0.39);
  EXPECT_LT(r1, 0.5f * top);
  EXPECT_LT(r2, r1);
  EXPECT_LT(r3, r2);
  EXPECT_LT(WindowPeak(*clip, 0.398, 0.4), 0.01f * top);
}

TEST(SynthTest, PitchSweepsFromStartToEnd) {
  for (Sweep sweep : {Sweep::Exponential, Sweep::Linear}) {
    EffectLayer layer = SteadySine(400, 0.6f);
    layer.freqEnd = 1600;
    layer.voice.sweep = sweep;
    layer.voice.sweepTime = 0.4f;
    const AudioClipPtr clip = RenderEffect(OneLayer(layer));
    EXPECT_NEAR(MeasuredPitch(*clip, 0, kRate / 100), 410, 15);
    EXPECT_NEAR(
        MeasuredPitch(*clip, static_cast<int>(0.42 * kRate), static_cast<int>(0.58 * kRate)), 1600,
        16);
    // Halfway: geometric mean for an exponential sweep, arithmetic for a linear one.
    const double mid =
        MeasuredPitch(*clip, static_cast<int>(0.19 * kRate), static_cast<int>(0.21 * kRate));
    EXPECT_NEAR(mid, sweep == Sweep::Exponential ? 800 : 1000, 40);
  }
}

TEST(SynthTest, SquareDutySetsTheShareOfTheHighPart) {
  for (float duty : {0.125f, 0.25f, 0.5f, 0.75f}) {
    EffectLayer layer = SteadySine(200, 0.5f);
    layer.voice.wave = Wave::Square;
    layer.voice.duty = duty;
    const AudioClipPtr clip = RenderEffect(OneLayer(layer));
    // Above the middle of its range counts as high; the waveform is centred, so compare with the
    // halfway point between its extremes.
    const auto& s = clip->samples();
    const float hi = *std::max_element(s.begin(), s.end());
    const float lo = *std::min_element(s.begin(), s.end());
    const auto high = std::count_if(s.begin(), s.end(), [&](float v) { return v > (hi + lo) / 2; });
    EXPECT_NEAR(static_cast<double>(high) / s.size(), duty, 0.02) << duty;
  }
}

TEST(SynthTest, LowPassTakesTheEdgeOffNoise) {
  // Mean step between samples measures high-frequency content.
  auto roughness = [](const AudioClip& clip) {
    const auto& s = clip.samples();
    double sum = 0;
    for (std::size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
    return sum / s.size() / clip.Rms();
  };
  EffectLayer layer = SteadySine(44100, 0.3f);
  layer.voice.wave = Wave::Noise;
  const double open = roughness(*RenderEffect(OneLayer(layer)));
  layer.voice.lowpass = 500;
  const double filtered = roughness(*RenderEffect(OneLayer(layer)));
  EXPECT_LT(filtered, open * 0.2);
}

TEST(SynthTest, RenderingIsDeterministic) {
  EffectLayer layer = SteadySine(3000, 0.2f);
  layer.voice.wave = Wave::Noise;
  EXPECT_EQ(RenderEffect(OneLayer(layer))->samples(), RenderEffect(OneLayer(layer))->samples());
}

SongDef TestSong(std::vector<Note> notes, float release) {
  Track track{
      .name = "lead",
      .voice = {.wave = Wave::Triangle,
                .envelope = {.attack = 0.01f, .decay = 0.1f, .sustain = 0.6f, .release = release}},
      .gate = 0.9f,
      .notes = std::move(notes)};
  return SongDef{.name = "song", .bpm = 100, .bars = 2, .beatsPerBar = 3, .tracks = {track}};
}

TEST(SynthTest, SongIsOneLoopOfBarsTimesBeatsLong) {
  const struct {
    float bpm;
    int bars;
    int beatsPerBar;
  } table[] = {{120, 2, 4}, {90, 8, 3}, {124, 8, 4}, {97, 3, 5}};
  for (const auto& row : table) {
    SongDef song = TestSong({{.freqs = {440}, .beats = 1}}, 0.1f);
    song.bpm = row.bpm;
    song.bars = row.bars;
    song.beatsPerBar = row.beatsPerBar;
    const AudioClipPtr clip = RenderSong(song);
    const double seconds = row.bars * row.beatsPerBar * 60.0 / row.bpm;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->frameCount(), seconds * kRate, 1.0) << row.bpm;
    EXPECT_NEAR(SongLoopSeconds(song), seconds, 1e-9);
  }
}

TEST(SynthTest, SongTailRingsOverTheLoopEndIntoItsStart) {
  // One note on the last beat; its release lasts past the end of the loop.
  const AudioClipPtr clip =
      RenderSong(TestSong({{.freqs = {}, .beats = 5}, {.freqs = {330}, .beats = 1}}, 0.5f));
  const auto& s = clip->samples();
  ASSERT_GT(s.size(), 4u);
  EXPECT_GT(WindowPeak(*clip, 0, 0.1), 0.05f) << "the tail is missing at the start";
  float maxStep = 0;
  for (std::size_t i = 2; i < s.size(); i += 2)
    maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 2]));
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_LE(std::fabs(s[ch] - s[s.size() - 2 + ch]), maxStep * 1.01f) << "seam on channel " << ch;
  }
  EXPECT_NEAR(clip->Peak(), std::pow(10.0f, -9 / 20.0f), 1e-4f);
}

TEST(SynthTest, TrackPatternRepeatsToFillTheLoopAndChordsSoundTogether) {
  // One beat of A4, one of rest, repeated over six beats: sound on beats 1, 3 and 5.
  const AudioClipPtr clip =
      RenderSong(TestSong({{.freqs = {440}, .beats = 1}, {.freqs = {}, .beats = 1}}, 0.02f));
  const double beat = 0.6;
  for (int b = 0; b < 6; ++b) {
    const float level = WindowPeak(*clip, (b + 0.3) * beat, (b + 0.7) * beat);
    if (b % 2 == 0) {
      EXPECT_GT(level, 0.1f) << "beat " << b;
    } else {
      EXPECT_LT(level, 1e-4f) << "beat " << b;
    }
  }
  const AudioClipPtr chord = RenderSong(TestSong({{.freqs = {440, 660}, .beats = 6}}, 0.02f));
  const AudioClipPtr single = RenderSong(TestSong({{.freqs = {440}, .beats = 6}}, 0.02f));
  EXPECT_GT(Strength(*chord, 660), 0.2 * Strength(*chord, 440));
  EXPECT_LT(Strength(*single, 660), 0.01 * Strength(*single, 440));
}

}  // namespace
}  // namespace engine
