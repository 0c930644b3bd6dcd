// Reads effect and song definitions from JSON (assets/sounds/effects.json, music.json). The first
// bad field stops the read with one message naming the file, the sound and the field:
//   AUDIO: assets/sounds/effects.json effect jump: layer 1: field wave: unknown "sqare"
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace engine {

// {"effects": {"name": {"layers": [...], "peak": -3}, "name2": {"base": "name", "transpose": 2}}}
std::vector<EffectDef> LoadEffectDefs(const std::string& path, std::string& error);
// {"songs": {"name": {"bpm": 96, "bars": 8, "beatsPerBar": 4, "peak": -9, "tracks": [...]}}}
std::vector<SongDef> LoadSongDefs(const std::string& path, std::string& error);

// The whole text of a definitions file; false with an "AUDIO: " `error` when it cannot be read.
bool ReadSoundFile(const std::string& path, std::string& text, std::string& error);
// The same from text already read; `path` only names the source in messages.
std::vector<EffectDef> ParseEffectDefs(const std::string& text, const std::string& path,
                                       std::string& error);
std::vector<SongDef> ParseSongDefs(const std::string& text, const std::string& path,
                                   std::string& error);

}  // namespace engine
