// Reading sound definitions: fields land in the structs, derived effects and note strings expand,
// and every kind of bad definition is refused with a message naming the file, sound and field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundDefinitions.h"

namespace engine {
namespace {

// Feeds JSON text straight to the effect and song parsers and checks the structs that come back,
// field by field. The file name passed along is used for messages, so no file has to exist. A
// refused text yields an empty list and a message in error; an accepted one must leave error
// empty, which the tests assert before they index the result. Bad input is a table of BadCase rows
// run through one parameterised test that compares whole messages. The test of song forms goes one
// step further and renders the parsed song to check its length.
TEST(SoundDefinitionsTest, EffectFieldsAndDefaultsAreRead) {
  std::string error;
  const auto defs = ParseEffectDefs(R"({"effects": {"pop": {"peak": -6, "layers": [
      {"wave": "square", "duty": 0.25, "freq": "A4", "freqEnd": 880, "length": 0.2, "start": 0.1,
       "attack": 0.01, "decay": 0.02, "sustain": 0.3, "release": 0.04, "volume": 0.5,
       "lowpass": 2000, "lowpassEnd": 500, "highpass": 100, "vibratoRate": 6, "vibratoDepth": 0.5,
       "sweep": "linear", "sweepTime": 0.1},
      {"wave": "noise"}]}}})",
                                    "fx.json", error);
  ASSERT_EQ(error, "");
  // Asserted rather than expected, because defs[0] on an empty list would be out of range and take
  // the whole test program down.
  ASSERT_EQ(defs.size(), 1u);
  const EffectDef& d = defs[0];
  EXPECT_EQ(d.name, "pop");
  EXPECT_FLOAT_EQ(d.peakDb, -6);
  ASSERT_EQ(d.layers.size(), 2u);
  // The JSON layer is flat, but its fields land at three depths: freq, freqEnd, length and start
  // in the layer, wave, duty, filters, vibrato and sweep in its voice, and attack to release in
  // the voice's envelope.
  const EffectLayer& a = d.layers[0];
  EXPECT_EQ(a.voice.wave, Wave::Square);
  EXPECT_FLOAT_EQ(a.voice.duty, 0.25f);
  // Pitch fields take a note name or a number in hertz: freq was written as "A4" and freqEnd as
  // 880.
  EXPECT_NEAR(a.freq, 440, 1e-3);
  EXPECT_FLOAT_EQ(a.freqEnd, 880);
  EXPECT_FLOAT_EQ(a.length, 0.2f);
  EXPECT_FLOAT_EQ(a.start, 0.1f);
  EXPECT_FLOAT_EQ(a.voice.envelope.sustain, 0.3f);
  EXPECT_FLOAT_EQ(a.voice.envelope.release, 0.04f);
  // lowpassEnd is accepted here because the layer also sets lowpass; alone it is refused, as the
  // error table shows.
  EXPECT_FLOAT_EQ(a.voice.lowpassEnd, 500);
  EXPECT_EQ(a.voice.sweep, Sweep::Linear);
  EXPECT_FLOAT_EQ(a.voice.vibratoDepth, 0.5f);
  // A bare noise layer: white noise with the default envelope and length.
  const EffectLayer& b = d.layers[1];
  EXPECT_EQ(b.voice.wave, Wave::Noise);
  // No freq was given, and a noise layer must then get at least the sample rate rather than a
  // pitch in the range of notes.
  EXPECT_GE(b.freq, AudioClip::kSampleRate);
  // Compared with a default-constructed struct instead of a number, so a new default in the header
  // needs no change here.
  EXPECT_FLOAT_EQ(b.length, EffectLayer{}.length);
  EXPECT_FLOAT_EQ(b.voice.envelope.attack, Envelope{}.attack);
}

// Transposing counts in semitones, so 12 doubles a frequency: C5 to C6, about 523 to 1047 Hz,
// becomes about 1047 to 2093 Hz. Both ends of a sweep must move, or its interval would change.
TEST(SoundDefinitionsTest, DerivedEffectCopiesItsBaseTransposed) {
  std::string error;
  const auto defs = ParseEffectDefs(R"({"effects": {
      "a": {"layers": [{"freq": "C5", "freqEnd": "C6"}, {"wave": "noise", "freq": 3000}]},
      "b": {"base": "a", "transpose": 12, "peak": -8}}})",
                                    "fx.json", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(defs.size(), 2u);
  // Looked up by name, so the test holds whichever order the parser returns the two effects in.
  const EffectDef& a = defs[0].name == "a" ? defs[0] : defs[1];
  const EffectDef& b = defs[0].name == "b" ? defs[0] : defs[1];
  EXPECT_NEAR(b.layers[0].freq, 2 * a.layers[0].freq, 1e-2);
  EXPECT_NEAR(b.layers[0].freqEnd, 2 * a.layers[0].freqEnd, 1e-2);
  EXPECT_FLOAT_EQ(b.layers[1].freq, 3000) << "noise keeps its colour";
  EXPECT_FLOAT_EQ(b.peakDb, -8);
  // The base gave no peak and keeps the default of -3; the -8 set on the derived effect must not
  // reach back into it.
  EXPECT_FLOAT_EQ(a.peakDb, -3);
}

// The notes last 1 + 0.5 + 1.5 + 2 = 5 beats in a loop of 2 bars of 3, so a pattern shorter than
// its loop is accepted.
TEST(SoundDefinitionsTest, NoteStringsExpandToRestsChordsHitsAndTransposedPitches) {
  std::string error;
  const auto defs = ParseSongDefs(R"({"songs": {"s": {"bpm": 100, "bars": 2, "beatsPerBar": 3,
      "tracks": [
        {"name": "lead", "instrument": {"wave": "triangle"}, "transpose": 12, "pan": -0.5,
         "notes": ["A4/1 r/0.5 C4+E4+G4/1.5", "x/2"]},
        {"name": "same", "instrument": {}, "notes": "A4/1 r/0.5 C4+E4+G4/1.5 x/2"}]}}})",
                                  "music.json", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(defs.size(), 1u);
  const SongDef& s = defs[0];
  EXPECT_FLOAT_EQ(s.bpm, 100);
  EXPECT_EQ(s.bars, 2);
  EXPECT_EQ(s.beatsPerBar, 3);
  // The song sets no peak, so this is the default for songs, 6 dB below the one for effects.
  EXPECT_FLOAT_EQ(s.peakDb, -9);
  ASSERT_EQ(s.tracks.size(), 2u);
  const Track& lead = s.tracks[0];
  EXPECT_EQ(lead.voice.wave, Wave::Triangle);
  EXPECT_FLOAT_EQ(lead.pan, -0.5f);
  // Three notes come from the first string and one from the second; a chord counts as one note.
  ASSERT_EQ(lead.notes.size(), 4u);
  ASSERT_EQ(lead.notes[0].freqs.size(), 1u);
  // The track's transpose is already applied to the parsed notes: A4 at 440 Hz, raised 12
  // semitones, is 880.
  EXPECT_NEAR(lead.notes[0].freqs[0], 880, 1e-2);
  // A rest is a note with no frequencies that still takes up its beats.
  EXPECT_TRUE(lead.notes[1].freqs.empty());
  EXPECT_FLOAT_EQ(lead.notes[1].beats, 0.5f);
  ASSERT_EQ(lead.notes[2].freqs.size(), 3u);
  // A chord keeps the order it was written in, so index 2 is G4, about 392 Hz raised to 784.
  EXPECT_NEAR(lead.notes[2].freqs[2], 2 * *NoteFrequency("G4"), 1e-2);
  // The hit "x" is one frequency of 0, which sets it apart from a rest's empty list. Transposing
  // leaves it at 0.
  EXPECT_EQ(lead.notes[3].freqs, std::vector<float>{0});
  // A list of strings reads as the strings joined.
  ASSERT_EQ(s.tracks[1].notes.size(), 4u);
  // This track has no transpose, so A4 stays at 440: the shift on the first track must not spread
  // to its neighbour.
  EXPECT_NEAR(s.tracks[1].notes[0].freqs[0], 440, 1e-2);
}

TEST(SoundDefinitionsTest, FormLaysThePartsOfEachTrackOutSectionBySection) {
  // A is two bars, B one, the fill one: A B A fill is six bars of three beats.
  std::string error;
  const auto defs = ParseSongDefs(R"({"songs": {"s": {"bpm": 100, "beatsPerBar": 3,
      "sections": {"A": 2, "B": 1, "fill": 1}, "form": ["A", "B", "A", "fill"],
      "tracks": [
        {"name": "lead", "instrument": {}, "parts": {"A": "C4/2 D4/2", "B": ["E4/1", "F4/2"]}},
        {"name": "drums", "instrument": {}, "notes": "x/1"}]}}})",
                                  "music.json", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(defs.size(), 1u);
  const SongDef& s = defs[0];
  // The text gives no bars; the count is summed over the form, 2 + 1 + 2 + 1, with a section
  // counted each time it appears.
  EXPECT_EQ(s.bars, 6);
  const std::vector<Note>& lead = s.tracks[0].notes;
  // A (6 beats) repeats its 4-beat part and cuts the repeat's second note; the fill rests.
  const struct {
    // Null stands for a rest.
    const char* pitch;
    float beats;
  } expected[] = {{"C4", 2}, {"D4", 2}, {"C4", 2}, {"E4", 1},   {"F4", 2},
                  {"C4", 2}, {"D4", 2}, {"C4", 2}, {nullptr, 3}};
  // Keeps expected[i] in range in the loop below.
  ASSERT_EQ(lead.size(), std::size(expected));
  double total = 0;
  for (std::size_t i = 0; i < lead.size(); ++i) {
    EXPECT_FLOAT_EQ(lead[i].beats, expected[i].beats) << "note " << i;
    if (expected[i].pitch) {
      ASSERT_EQ(lead[i].freqs.size(), 1u) << "note " << i;
      EXPECT_NEAR(lead[i].freqs[0], *NoteFrequency(expected[i].pitch), 1e-2) << "note " << i;
    } else {
      EXPECT_TRUE(lead[i].freqs.empty()) << "note " << i;
    }
    total += lead[i].beats;
  }
  // 6 + 3 + 6 + 3 beats, the same as 6 bars of 3. Every section has to be filled exactly, or the
  // ones after it would start early or late. Whole beats add up without rounding, so an exact
  // comparison holds.
  EXPECT_DOUBLE_EQ(total, 18);
  // A track of plain notes still repeats over the whole song.
  const AudioClipPtr clip = RenderSong(s);
  // 18 beats at 100 a minute are 0.6 s each, 10.8 s in all. The length follows from the bars and
  // not from the single beat of drums.
  EXPECT_NEAR(clip->length(), 18 * 60.0 / 100, 1e-3);
}

// One refused definition. The pointers refer to string literals, which live as long as the
// program, so rows can be copied freely.
struct BadCase {
  // Picks the parser, and with it the file name that message must contain: true for music.json,
  // false for effects.json.
  bool song;
  const char* text;
  const char* message;
};

// Has no state of its own; it only hands each row to the test body.
class SoundDefinitionErrorTest : public testing::TestWithParam<BadCase> {};

TEST_P(SoundDefinitionErrorTest, IsRefusedWithFileSoundAndField) {
  const BadCase& c = GetParam();
  std::string error;
  if (c.song) {
    EXPECT_TRUE(ParseSongDefs(c.text, "assets/sounds/music.json", error).empty());
  } else {
    EXPECT_TRUE(ParseEffectDefs(c.text, "assets/sounds/effects.json", error).empty());
  }
  // The whole text is compared, so rewording a message in the parser means changing its row here
  // too.
  EXPECT_EQ(error, c.message);
}

// Layers are counted from 1, and so are tracks without a name ("track 1"). Keep each row to one
// fault, or to one that is found first: rows on bpm, bars, sections and form carry an empty track
// list, which is itself refused, so they also pin that these fields are checked before tracks.
// Lengths rest on the default of 4 beats a bar: 2 bars make a loop of 8, so C4/8 C4/1 with 9 is
// too long, and a section of 1 bar holds 4, so C4/3 C4/2 with 5 is too.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundDefinitionErrorTest,
    testing::Values(
        BadCase{
            false, R"({"effects": {"jump": {"layers": [{"wave": "sqare"}]}}})",
            R"(AUDIO: assets/sounds/effects.json effect jump: layer 1: field wave: unknown "sqare")"},
        BadCase{false, R"({"effects": {"jump": {"layers": [{}, {"frq": 300}]}}})",
                "AUDIO: assets/sounds/effects.json effect jump: layer 2: field frq: unknown field"},
        BadCase{
            false, R"({"effects": {"jump": {"layers": [{"freq": "H4"}]}}})",
            R"(AUDIO: assets/sounds/effects.json effect jump: layer 1: field freq: unknown note "H4")"},
        BadCase{false, R"({"effects": {"jump": {"layers": [{"sustain": 2}]}}})",
                "AUDIO: assets/sounds/effects.json effect jump: layer 1: field sustain: 2 outside "
                "0..1"},
        BadCase{
            false, R"({"effects": {"jump": {"layers": [{"length": "long"}]}}})",
            "AUDIO: assets/sounds/effects.json effect jump: layer 1: field length: not a number"},
        BadCase{false, R"({"effects": {"jump": {"layers": [{"lowpassEnd": 300}]}}})",
                "AUDIO: assets/sounds/effects.json effect jump: layer 1: field lowpassEnd: needs "
                "lowpass"},
        BadCase{
            false, R"({"effects": {"jump": {"layers": [{"sweep": "log"}]}}})",
            R"(AUDIO: assets/sounds/effects.json effect jump: layer 1: field sweep: unknown "log" (exp or linear))"},
        BadCase{false, R"({"effects": {"jump": {"peak": -3}}})",
                "AUDIO: assets/sounds/effects.json effect jump: field layers: missing"},
        BadCase{
            false, R"({"effects": {"jump": {"layers": []}}})",
            "AUDIO: assets/sounds/effects.json effect jump: field layers: not a list of layers"},
        BadCase{
            false, R"({"effects": {"hop": {"base": "jump", "transpose": 2}}})",
            R"(AUDIO: assets/sounds/effects.json effect hop: field base: no plain effect "jump")"},
        BadCase{false, R"({"effects": {"a": {"layers": [{}]}, "b": {"base": "a", "pitch": 2}}})",
                "AUDIO: assets/sounds/effects.json effect b: field pitch: unknown field"},
        BadCase{false, R"({"effects": {}, "music": {}})",
                "AUDIO: assets/sounds/effects.json: field music: unknown field"},
        BadCase{false, R"({"sounds": {}})",
                R"(AUDIO: assets/sounds/effects.json: no "effects" object)"},
        BadCase{true, R"({"songs": {"s": {"bpm": 0, "tracks": []}}})",
                "AUDIO: assets/sounds/music.json song s: field bpm: 0 outside 20..400"},
        BadCase{true, R"({"songs": {"s": {"bars": 1.5, "tracks": []}}})",
                "AUDIO: assets/sounds/music.json song s: field bars: not a whole number"},
        BadCase{true, R"({"songs": {"s": {"tracks": []}}})",
                "AUDIO: assets/sounds/music.json song s: field tracks: not a list of tracks"},
        BadCase{
            true,
            R"({"songs": {"s": {"bars": 2, "tracks": [{"name": "lead", "instrument": {}, "notes": "C4/4 H4/1"}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track lead: field notes: unknown note "H4" in "H4/1")"},
        BadCase{
            true, R"({"songs": {"s": {"tracks": [{"instrument": {}, "notes": "C4/x"}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track 1: field notes: bad beats in "C4/x")"},
        BadCase{
            true, R"({"songs": {"s": {"tracks": [{"instrument": {}, "notes": "C4"}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track 1: field notes: no /beats in "C4")"},
        BadCase{
            true,
            R"({"songs": {"s": {"bars": 2, "tracks": [{"name": "b", "instrument": {}, "notes": "C4/8 C4/1"}]}}})",
            "AUDIO: assets/sounds/music.json song s: track b: field notes: last 9 beats, longer "
            "than the loop (8)"},
        BadCase{
            true,
            R"({"songs": {"s": {"tracks": [{"name": "b", "instrument": {"wave": "sine2"}, "notes": "C4/1"}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track b: instrument: field wave: unknown "sine2")"},
        BadCase{true, R"({"songs": {"s": {"tracks": [{"name": "b", "notes": "C4/1"}]}}})",
                "AUDIO: assets/sounds/music.json song s: track b: field instrument: missing"},
        BadCase{true,
                R"({"songs": {"s": {"sections": {"A": 1}, "form": ["A", "C"], "tracks": []}}})",
                R"(AUDIO: assets/sounds/music.json song s: field form: unknown section "C")"},
        BadCase{true, R"({"songs": {"s": {"form": ["A"], "tracks": []}}})",
                "AUDIO: assets/sounds/music.json song s: field sections: missing (the form needs "
                "them)"},
        BadCase{
            true,
            R"({"songs": {"s": {"bars": 4, "sections": {"A": 1}, "form": ["A"], "tracks": []}}})",
            "AUDIO: assets/sounds/music.json song s: field bars: given with a form (the form "
            "sets the length)"},
        BadCase{true, R"({"songs": {"s": {"sections": {"A": 0}, "form": ["A"], "tracks": []}}})",
                "AUDIO: assets/sounds/music.json song s: field sections.A: not a whole number of "
                "bars in 1..64"},
        BadCase{
            true,
            R"({"songs": {"s": {"sections": {"A": 1}, "form": ["A"], "tracks": [{"name": "b", "instrument": {}, "parts": {"B": "C4/1"}}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track b: field parts: section "B" is not in the form)"},
        BadCase{
            true,
            R"({"songs": {"s": {"sections": {"A": 1}, "form": ["A"], "tracks": [{"name": "b", "instrument": {}, "parts": {"A": "C4/3 C4/2"}}]}}})",
            "AUDIO: assets/sounds/music.json song s: track b: field parts.A: last 5 beats, longer "
            "than the section (4)"},
        BadCase{
            true,
            R"({"songs": {"s": {"sections": {"A": 1}, "form": ["A"], "tracks": [{"name": "b", "instrument": {}, "parts": {"A": "C4/1 Q4/1"}}]}}})",
            R"(AUDIO: assets/sounds/music.json song s: track b: field parts.A: unknown note "Q4" in "Q4/1")"},
        BadCase{
            true,
            R"({"songs": {"s": {"tracks": [{"name": "b", "instrument": {}, "parts": {"A": "C4/1"}}]}}})",
            "AUDIO: assets/sounds/music.json song s: track b: field parts: the song has no form"},
        BadCase{
            true,
            R"({"songs": {"s": {"sections": {"A": 1}, "form": ["A"], "tracks": [{"name": "b", "instrument": {}, "notes": "C4/1", "parts": {"A": "C4/1"}}]}}})",
            "AUDIO: assets/sounds/music.json song s: track b: field parts: given with notes (a "
            "track has one or the other)"}));

TEST(SoundDefinitionsTest, UnreadableFilesAreReported) {
  std::string error;
  EXPECT_TRUE(LoadEffectDefs("/nonexistent/effects.json", error).empty());
  EXPECT_EQ(error, "AUDIO: /nonexistent/effects.json: cannot open the file");
  // The text breaks off inside the object. error still holds the previous message, which the new
  // one must replace, since the check below looks at the very start of the string.
  EXPECT_TRUE(ParseSongDefs("{\"songs\": {", "music.json", error).empty());
  // rfind from position 0 can match only at the start, so this tests a prefix. What follows it is
  // left open, so the detail on the syntax error can change freely.
  EXPECT_EQ(error.rfind("AUDIO: music.json: not valid JSON", 0), 0u) << error;
}

}  // namespace
}  // namespace engine
