// JSON to synthesiser definitions, checking every field's type and range and rejecting unknown
// fields so a typo is reported instead of silently ignored.
#include "engine/audio/SoundDefinitions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/JsonText.h"

namespace engine {

namespace {

using nlohmann::json;

// Every song's peak is measured in one pass over its loop before it first plays: five minutes of
// loop is already a second or more of work, so a longer one is a mistake in the table, not a
// longer song.
constexpr double kMaxSongSeconds = 300;
// The shortest note: a section repeats its part note by note, so a part of vanishing notes would
// expand into billions of them.
constexpr float kMinBeats = 1.0f / 64;

// Carries a message up to the entry point, which adds the file and the sound.
struct DefError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message gains its context on the way up, as in "AUDIO: music.json song theme: track bass:
// instrument: field duty: not a number". Since this does not return, callers go on to use the
// value they have just checked.
[[noreturn]] void Fail(const std::string& field, const std::string& problem) {
  throw DefError("field " + field + ": " + problem);
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Reads the fields of one JSON object and remembers which were asked for, so the rest can be
// reported as unknown.
class Fields {
 public:
  // Only a reference is kept, so the JSON must outlive this reader.
  Fields(const json& object, const std::string& what) : object_(object) {
    if (!object.is_object()) throw DefError(what + " is not an object");
  }

  // Asking marks the key as known even when it is absent, so a mere Has is enough to keep
  // RejectUnknown from reporting it.
  bool Has(const std::string& key) {
    used_.insert(key);
    return object_.contains(key);
  }

  // A missing key throws the JSON library's own exception, which the DefError handlers do not
  // catch, so required fields are tested with Has first.
  const json& Get(const std::string& key) {
    used_.insert(key);
    return object_.at(key);
  }

  // The fallback is returned without a range check, so a default may lie outside what the file is
  // allowed to say.
  float Number(const std::string& key, float fallback, float min, float max) {
    if (!Has(key)) return fallback;
    const json& v = object_.at(key);
    if (!v.is_number()) Fail(key, "not a number");
    // Compared as a double, before narrowing, so a value too large for a float is still reported
    // as written.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      std::ostringstream os;
      os << d << " outside " << min << ".." << max;
      Fail(key, os.str());
    }
    return static_cast<float>(d);
  }

  int Integer(const std::string& key, int fallback, int min, int max) {
    if (!Has(key)) return fallback;
    const json& v = object_.at(key);
    // The JSON library stores 4.0 as a floating-point number, so it is refused here even though
    // its value is whole.
    if (!v.is_number_integer()) Fail(key, "not a whole number");
    const long long i = v.get<long long>();
    if (i < min || i > max) {
      Fail(key, std::to_string(i) + " outside " + std::to_string(min) + ".." + std::to_string(max));
    }
    return static_cast<int>(i);
  }

  std::string String(const std::string& key, const std::string& fallback) {
    if (!Has(key)) return fallback;
    const json& v = object_.at(key);
    if (!v.is_string()) Fail(key, "not a string");
    return v.get<std::string>();
  }

  // A frequency in Hz or a note name such as "C5".
  float Frequency(const std::string& key, float fallback) {
    // A default skips the limits below: noise layers pass 44100, and freqEnd passes 0, neither of
    // which a number in the file could be. A note name is not held to the 1..20000 range either.
    if (!Has(key)) return fallback;
    const json& v = object_.at(key);
    if (v.is_string()) {
      const auto f = NoteFrequency(v.get<std::string>());
      if (!f) Fail(key, "unknown note " + Quoted(v.get<std::string>()));
      return *f;
    }
    return Number(key, fallback, 1, 20000);
  }

  // Call this after the last field has been read: a valid field that has not been asked for yet
  // would be reported as unknown.
  void RejectUnknown() const {
    for (const auto& [key, value] : object_.items()) {
      if (!used_.count(key)) Fail(key, "unknown field");
    }
  }

 private:
  const json& object_;
  // Every key asked for, present in the object or not.
  std::set<std::string> used_;
};

Wave ParseWave(const std::string& name) {
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                     {"square", Wave::Square},
                                                     {"triangle", Wave::Triangle},
                                                     {"saw", Wave::Saw},
                                                     {"noise", Wave::Noise}};
  const auto it = kWaves.find(name);
  if (it == kWaves.end()) Fail("wave", "unknown " + Quoted(name));
  return it->second;
}

// The fields a voice shares between effect layers and track instruments.
Voice ParseVoice(Fields& f) {
  // Unknown fields are left to the caller, because an effect layer reads its own fields from the
  // same object afterwards. Defaults written as v.something come from Voice itself.
  Voice v;
  v.wave = ParseWave(f.String("wave", "sine"));
  v.duty = f.Number("duty", v.duty, 0.01f, 0.99f);
  v.envelope.attack = f.Number("attack", v.envelope.attack, 0, 10);
  v.envelope.decay = f.Number("decay", v.envelope.decay, 0, 10);
  v.envelope.sustain = f.Number("sustain", v.envelope.sustain, 0, 1);
  v.envelope.release = f.Number("release", v.envelope.release, 0, 10);
  v.volume = f.Number("volume", v.volume, 0, 4);
  v.lowpass = f.Number("lowpass", 0, 0, 20000);
  v.lowpassEnd = f.Number("lowpassEnd", 0, 0, 20000);
  // A lowpass without lowpassEnd passes, as 800 and 0; the reverse, 0 and 800, is refused.
  if (v.lowpassEnd > 0 && v.lowpass <= 0) Fail("lowpassEnd", "needs lowpass");
  v.highpass = f.Number("highpass", 0, 0, 20000);
  v.vibratoRate = f.Number("vibratoRate", 0, 0, 50);
  v.vibratoDepth = f.Number("vibratoDepth", 0, 0, 12);
  const std::string sweep = f.String("sweep", "exp");
  if (sweep == "exp") {
    v.sweep = Sweep::Exponential;
  } else if (sweep == "linear") {
    v.sweep = Sweep::Linear;
  } else {
    Fail("sweep", "unknown " + Quoted(sweep) + " (exp or linear)");
  }
  v.sweepTime = f.Number("sweepTime", 0, 0, 60);
  return v;
}

EffectLayer ParseLayer(const json& j) {
  Fields f(j, "the layer");
  EffectLayer layer;
  // The voice comes first because the default frequency below depends on its wave.
  layer.voice = ParseVoice(f);
  // Noise defaults to white: a new value every sample.
  layer.freq = f.Frequency("freq", layer.voice.wave == Wave::Noise ? 44100 : 440);
  // 0 can only mean that the field was left out, since Frequency refuses a written number below 1.
  layer.freqEnd = f.Frequency("freqEnd", 0);
  layer.start = f.Number("start", 0, 0, 30);
  layer.length = f.Number("length", layer.length, 0.001f, 30);
  f.RejectUnknown();
  return layer;
}

std::vector<EffectLayer> ParseLayers(const json& list) {
  if (!list.is_array() || list.empty()) Fail("layers", "not a list of layers");
  std::vector<EffectLayer> layers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      layers.push_back(ParseLayer(list[i]));
    } catch (const DefError& e) {
      // Layers are counted from 1 in messages, so a fault in list[0] reads "layer 1: ...".
      throw DefError("layer " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return layers;
}

// "C4/1 E4+G4/0.5 r/2 x/0.25": pitches (joined by + for a chord, r for a rest, x for an
// unpitched hit), a slash, then beats.
std::vector<Note> ParseNotes(const std::string& text, float transpose) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string token;
  // Twelve semitones double the frequency: 12 gives a ratio of 2, -12 gives 0.5 and 0 leaves the
  // pitches as they are.
  const double ratio = std::exp2(transpose / 12.0);
  // Any run of whitespace separates notes, so bars may be spaced or broken over lines freely.
  while (in >> token) {
    const auto slash = token.find('/');
    if (slash == std::string::npos) Fail("notes", "no /beats in " + Quoted(token));
    Note note;
    try {
      std::size_t used = 0;
      note.beats = std::stof(token.substr(slash + 1), &used);
      // stof stops quietly at the first character it cannot use. For "C4/1x" it reads 1 and uses
      // one of the two characters after the slash, so the leftover is turned into an error here.
      if (used != token.size() - slash - 1) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      Fail("notes", "bad beats in " + Quoted(token));
    }
    // Written as a negated >= so that NaN fails too: stof accepts "nan", and both a plain < and
    // the > 64 test would let it through.
    if (!(note.beats >= kMinBeats) || note.beats > 64)
      Fail("notes", "beats outside 1/64..64 in " + Quoted(token));
    const std::string pitches = token.substr(0, slash);
    // A rest is a note with no frequencies; FollowForm makes its rests the same way.
    if (pitches != "r") {
      std::istringstream chord(pitches);
      std::string pitch;
      while (std::getline(chord, pitch, '+')) {
        if (pitch == "x") {
          // Frequency 0 stands for the unpitched hit. It skips the transposition, and it keeps the
          // note from looking like a rest.
          note.freqs.push_back(0);
          continue;
        }
        const auto f = NoteFrequency(pitch);
        if (!f) Fail("notes", "unknown note " + Quoted(pitch) + " in " + Quoted(token));
        note.freqs.push_back(static_cast<float>(*f * ratio));
      }
      // Reached by a token such as "/1", whose empty pitch text gives the loop nothing to read.
      // Without this it would pass for a rest.
      if (note.freqs.empty()) Fail("notes", "no pitch in " + Quoted(token));
    }
    notes.push_back(note);
  }
  return notes;
}

// The song's sections in play order, each with its length in beats.
struct FormEntry {
  std::string section;
  // Bars times beats per bar, worked out by ParseForm.
  double beats = 0;
};

// The text of a "notes" value: one string, or a list of strings (say a bar each).
std::string NotesText(const json& notes, const std::string& field) {
  if (notes.is_string()) return notes.get<std::string>();
  if (!notes.is_array()) Fail(field, "not a string or a list of strings");
  std::string text;
  for (const json& line : notes) {
    if (!line.is_string()) Fail(field, "not a string or a list of strings");
    // The space keeps the last note of one string apart from the first note of the next.
    text += line.get<std::string>() + " ";
  }
  return text;
}

// Summed as a double so that rounding does not build up over a long list of float beats.
double TotalBeats(const std::vector<Note>& notes) {
  double beats = 0;
  for (const Note& n : notes) beats += n.beats;
  return beats;
}

// A track's part for each section of the form, one after the other. A part shorter than its
// section repeats to fill it (the last note cut at the section's end); a section the track has
// no part for is a rest.
std::vector<Note> FollowForm(const json& parts, const std::vector<FormEntry>& form,
                             float transpose) {
  if (!parts.is_object() || parts.empty()) Fail("parts", "not an object of notes by section");
  // Each part is parsed once, however often the form plays its section.
  std::map<std::string, std::vector<Note>> bySection;
  for (const auto& [section, notes] : parts.items()) {
    // A named copy: clang 14 does not let a lambda capture a structured binding.
    const std::string& name = section;
    // The first match is enough: a section that comes back in the form has the same length each
    // time, as ParseForm takes it from one entry in "sections".
    const auto known = std::find_if(form.begin(), form.end(),
                                    [&](const FormEntry& e) { return e.section == name; });
    if (known == form.end()) Fail("parts", "section " + Quoted(section) + " is not in the form");
    const std::string field = "parts." + section;
    try {
      bySection[section] = ParseNotes(NotesText(notes, field), transpose);
    } catch (const DefError& e) {
      // "field notes: ..." from the note parser names this part instead.
      const std::string what = e.what();
      // ParseNotes knows its field only as "notes", so "field notes: bad beats ..." becomes "field
      // parts.A: bad beats ...". Messages from NotesText already carry the right name and pass
      // unchanged. The prefix must match the wording Fail produces.
      const std::string prefix = "field notes: ";
      throw DefError(
          what.rfind(prefix, 0) == 0 ? "field " + field + ": " + what.substr(prefix.size()) : what);
    }
    const double beats = TotalBeats(bySection[section]);
    // The margin absorbs float rounding: ten notes of 0.1 beats add up to about 1.000000015, which
    // must still fit a section of one beat.
    if (beats > known->beats + 1e-6) {
      std::ostringstream os;
      os << "last " << beats << " beats, longer than the section (" << known->beats << ")";
      Fail(field, os.str());
    }
  }
  std::vector<Note> out;
  for (const FormEntry& entry : form) {
    auto it = bySection.find(entry.section);
    if (it == bySection.end()) {
      // One rest covers the whole section, so it may be longer than the 64 beats ParseNotes allows
      // a written note.
      out.push_back({.freqs = {}, .beats = static_cast<float>(entry.beats)});
      continue;
    }
    // Notes of 1 and 2 beats in an 8-beat section come out as 1, 2, 1, 2, 1 and then 1, the last 2
    // being cut. The margin stops rounding from adding a sliver of a note at the end.
    for (double beat = 0; beat < entry.beats - 1e-6;) {
      // Taken by value, because the cut below must not shorten the stored part for its next
      // repeat.
      for (Note note : it->second) {
        if (beat >= entry.beats - 1e-6) break;
        note.beats = static_cast<float>(std::min<double>(note.beats, entry.beats - beat));
        beat += note.beats;
        out.push_back(std::move(note));
      }
    }
  }
  return out;
}

Track ParseTrack(const json& j, double loopBeats, const std::vector<FormEntry>& form) {
  Fields f(j, "the track");
  Track t;
  t.name = f.String("name", "");
  if (!f.Has("instrument")) Fail("instrument", "missing");
  {
    // The instrument has its own reader, so its fields and the track's are checked for unknown
    // names separately.
    Fields inst(f.Get("instrument"), "field instrument");
    try {
      t.voice = ParseVoice(inst);
      inst.RejectUnknown();
    } catch (const DefError& e) {
      throw DefError(std::string("instrument: ") + e.what());
    }
  }
  t.gate = f.Number("gate", t.gate, 0.01f, 1);
  t.pan = f.Number("pan", 0, -1, 1);
  t.bend = f.Number("bend", 0, -48, 48);
  // Worked into the note frequencies during parsing and not kept in the track.
  const float transpose = f.Number("transpose", 0, -48, 48);
  // Both are asked for up front so that giving the two together gets its own message.
  const bool hasNotes = f.Has("notes"), hasParts = f.Has("parts");
  if (hasNotes && hasParts) Fail("parts", "given with notes (a track has one or the other)");
  if (hasParts) {
    if (form.empty()) Fail("parts", "the song has no form");
    t.notes = FollowForm(f.Get("parts"), form, transpose);
  } else {
    if (!hasNotes) Fail("notes", "missing");
    t.notes = ParseNotes(NotesText(f.Get("notes"), "notes"), transpose);
  }
  const double beats = TotalBeats(t.notes);
  // Catches blank text, such as "" or a list of empty strings, which parses without complaint into
  // no notes.
  if (beats <= 0) Fail("notes", "empty");
  // Only a part that is too long is refused; notes shorter than the loop are accepted as they are.
  if (beats > loopBeats + 1e-6) {
    std::ostringstream os;
    os << "last " << beats << " beats, longer than the loop (" << loopBeats << ")";
    Fail("notes", os.str());
  }
  f.RejectUnknown();
  return t;
}

// "sections": {"A": 8, "B": 8, "fill": 1} (bars each) and "form": ["A", "B", "A", "fill"].
std::vector<FormEntry> ParseForm(Fields& f, int beatsPerBar) {
  const bool hasSections = f.Has("sections"), hasForm = f.Has("form");
  // An empty form tells ParseSong to take the length from "bars", and ParseTrack to refuse
  // "parts".
  if (!hasSections && !hasForm) return {};
  if (!hasSections) Fail("sections", "missing (the form needs them)");
  if (!hasForm) Fail("form", "missing (the sections need one)");
  if (f.Has("bars")) Fail("bars", "given with a form (the form sets the length)");
  const json& sections = f.Get("sections");
  if (!sections.is_object() || sections.empty()) Fail("sections", "not an object of bars by name");
  const json& order = f.Get("form");
  if (!order.is_array() || order.empty()) Fail("form", "not a list of section names");
  std::vector<FormEntry> form;
  for (const json& name : order) {
    if (!name.is_string()) Fail("form", "not a list of section names");
    const std::string section = name.get<std::string>();
    if (!sections.contains(section)) Fail("form", "unknown section " + Quoted(section));
    const json& bars = sections.at(section);
    // The type test must come first: reading a string as a number would throw the JSON library's
    // exception instead of a DefError.
    if (!bars.is_number_integer() || bars.get<long long>() < 1 || bars.get<long long>() > 64) {
      Fail("sections." + section, "not a whole number of bars in 1..64");
    }
    // A section of 8 bars at 4 beats per bar lasts 32 beats. A name listed twice in the form gets
    // two entries.
    form.push_back({section, static_cast<double>(bars.get<long long>()) * beatsPerBar});
  }
  return form;
}

SongDef ParseSong(const std::string& name, const json& j) {
  Fields f(j, "the song");
  SongDef song;
  song.name = name;
  song.bpm = f.Number("bpm", song.bpm, 20, 400);
  // Read before the form, whose lengths in beats are worked out from it.
  song.beatsPerBar = f.Integer("beatsPerBar", song.beatsPerBar, 1, 16);
  const std::vector<FormEntry> form = ParseForm(f, song.beatsPerBar);
  if (form.empty()) {
    song.bars = f.Integer("bars", song.bars, 1, 256);
  } else {
    double beats = 0;
    for (const FormEntry& e : form) beats += e.beats;
    // The sum is a whole number of bars, since each entry is bars times beatsPerBar. With A and B
    // of 8 bars and a fill of 1, the form A B A fill at 4 beats per bar gives 100 beats, so 25
    // bars.
    song.bars = static_cast<int>(std::lround(beats / song.beatsPerBar));
    // The limit of 64 bars per section does not bound the song, because a form can repeat its
    // sections.
    if (song.bars > 256) Fail("form", std::to_string(song.bars) + " bars, more than 256");
  }
  // 32 bars of 4 beats at 120 bpm last 32 * 4 * 60 / 120 = 64 seconds.
  const double seconds = song.bars * song.beatsPerBar * 60.0 / song.bpm;
  if (seconds > kMaxSongSeconds) {
    std::ostringstream os;
    os << "a loop of " << seconds << " s, longer than " << kMaxSongSeconds << " s";
    // Names the field that set the length, so the message points at what has to change.
    Fail(form.empty() ? "bars" : "form", os.str());
  }
  song.peakDb = f.Number("peak", song.peakDb, -60, 0);
  // Has must stay in front, as Get throws the wrong kind of exception for a missing key.
  if (!f.Has("tracks") || !f.Get("tracks").is_array() || f.Get("tracks").empty()) {
    Fail("tracks", "not a list of tracks");
  }
  const json& tracks = f.Get("tracks");
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    try {
      song.tracks.push_back(
          ParseTrack(tracks[i], static_cast<double>(song.bars) * song.beatsPerBar, form));
    } catch (const DefError& e) {
      // The track may have failed because it is not an object or its name is not a string, so both
      // are tested before the name is used; otherwise its position, counted from 1, stands in.
      const std::string label =
          tracks[i].is_object() && tracks[i].contains("name") && tracks[i]["name"].is_string()
              ? tracks[i]["name"].get<std::string>()
              : std::to_string(i + 1);
      throw DefError("track " + label + ": " + e.what());
    }
  }
  f.RejectUnknown();
  return song;
}

// Parses the whole file and hands each entry of the top-level `section` object to `each`.
template <class Each>
bool ForEachEntry(const std::string& text, const std::string& path, const char* section,
                  const char* kind, std::string& error, Each each) {
  std::string reason;
  std::optional<json> parsed = ParseJsonText(text, reason);
  if (!parsed) {
    error = "AUDIO: " + path + ": " + reason;
    return false;
  }
  json& root = *parsed;
  // The tests run in this order because [] on a missing key would add it, and on a value that is
  // not an object it could throw.
  if (!root.is_object() || !root.contains(section) || !root[section].is_object()) {
    error = "AUDIO: " + path + ": no \"" + section + "\" object";
    return false;
  }
  // The top level is checked in full before the first entry is handed on, so a stray field is
  // reported ahead of a fault inside an entry.
  for (const auto& [key, value] : root.items()) {
    if (key != section) {
      error = "AUDIO: " + path + ": field " + key + ": unknown field";
      return false;
    }
  }
  // The JSON library keeps object keys sorted, so entries arrive in name order and not as written
  // in the file.
  for (const auto& [name, value] : root[section].items()) {
    try {
      each(name, value);
    } catch (const DefError& e) {
      error = "AUDIO: " + path + " " + kind + " " + name + ": " + e.what();
      return false;
    }
  }
  return true;
}

}  // namespace

// A valid file with no effects also gives an empty list, so callers must look at `error` to tell
// failure apart.
std::vector<EffectDef> ParseEffectDefs(const std::string& text, const std::string& path,
                                       std::string& error) {
  error.clear();
  std::vector<EffectDef> defs;
  // Holds copies, because the parsed document is gone once ForEachEntry returns.
  std::map<std::string, json> derived;  // resolved once every plain effect is known
  const bool ok = ForEachEntry(text, path, "effects", "effect", error,
                               [&](const std::string& name, const json& j) {
                                 Fields f(j, "the effect");
                                 if (f.Has("base")) {
                                   derived[name] = j;
                                   return;
                                 }
                                 EffectDef def;
                                 def.name = name;
                                 def.peakDb = f.Number("peak", def.peakDb, -60, 0);
                                 if (!f.Has("layers")) Fail("layers", "missing");
                                 def.layers = ParseLayers(f.Get("layers"));
                                 f.RejectUnknown();
                                 defs.push_back(std::move(def));
                               });
  if (!ok) return {};
  for (const auto& [name, j] : derived) {
    try {
      Fields f(j, "the effect");
      const std::string base = f.String("base", "");
      const auto it = std::find_if(defs.begin(), defs.end(),
                                   [&](const EffectDef& d) { return d.name == base; });
      if (it == defs.end()) Fail("base", "no plain effect " + Quoted(base));
      // Starts as a full copy of the base, so its layers carry over and its peak is the default
      // for the new one. "layers" is not read here, so giving it along with "base" is reported as
      // unknown.
      EffectDef def = *it;
      def.name = name;
      def.peakDb = f.Number("peak", def.peakDb, -60, 0);
      const double ratio = std::exp2(f.Number("transpose", 0, -48, 48) / 12.0);
      for (EffectLayer& layer : def.layers) {
        // Noise layers keep their frequencies, so a transposed effect changes only its pitched
        // layers.
        if (layer.voice.wave == Wave::Noise) continue;
        layer.freq = static_cast<float>(layer.freq * ratio);
        // A freqEnd of 0 stays 0 under any ratio, so a layer without one does not gain one.
        layer.freqEnd = static_cast<float>(layer.freqEnd * ratio);
      }
      f.RejectUnknown();
      defs.push_back(std::move(def));
    } catch (const DefError& e) {
      error = "AUDIO: " + path + " effect " + name + ": " + e.what();
      return {};
    }
  }
  return defs;
}

std::vector<SongDef> ParseSongDefs(const std::string& text, const std::string& path,
                                   std::string& error) {
  error.clear();
  std::vector<SongDef> defs;
  const bool ok = ForEachEntry(
      text, path, "songs", "song", error,
      [&](const std::string& name, const json& j) { defs.push_back(ParseSong(name, j)); });
  // Songs parsed before the faulty one are dropped, so a caller gets the whole file or nothing.
  if (!ok) return {};
  return defs;
}

bool ReadSoundFile(const std::string& path, std::string& text, std::string& error) {
  // Binary mode keeps the bytes as they are in the file; LoadSoundBank also builds its cache keys
  // from this text.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "AUDIO: " + path + ": cannot open the file";
    return false;
  }
  std::ostringstream os;
  // An empty file still counts as read and gives empty text, leaving any complaint to the parser.
  os << in.rdbuf();
  text = os.str();
  return true;
}

// `error` is cleared only by the parser, once the file has been read; if reading fails it is
// overwritten instead.
std::vector<EffectDef> LoadEffectDefs(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadSoundFile(path, text, error)) return {};
  return ParseEffectDefs(text, path, error);
}

std::vector<SongDef> LoadSongDefs(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadSoundFile(path, text, error)) return {};
  return ParseSongDefs(text, path, error);
}

}  // namespace engine
