// Hostile designer data where a fuzzer is not the right tool: numbers beyond a double, beyond a
// float, absurd or negative in every numeric field; paths that leave the data folder even when
// they name a real file; missing files and empty tables. Each must be refused with a message
// naming the file and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "data/AchievementData.h"
#include "data/BlockData.h"
#include "data/CharaData.h"
#include "data/LangData.h"
#include "data/LangFonts.h"
#include "data/LevelData.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/particles/ParticleEffects.h"
#include "services/AppInfo.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = BLOCKHOP_ASSET_DIR;
constexpr const char* kDelete = "<delete>";

// One hostile edit: in `file` (relative to the asset folder) the value at `pointer` becomes the
// raw JSON text `value` (the whole file when `pointer` is empty; the file goes for kDelete).
struct Hostile {
  std::string file;
  std::string pointer;
  std::string value;
  std::string expected;  // part of the message besides the file's path
};

void PrintTo(const Hostile& c, std::ostream* os) {
  *os << c.file << c.pointer << " = " << c.value.substr(0, 40);
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Loads `file` with the loader the game uses for it; every loader's error is a runtime_error.
void Load(const std::string& assets, const std::string& file) {
  const std::string path = assets + "/" + file;
  std::string error;
  if (file == "data/level.json") LoadLevelData(path);
  if (file == "data/blocks.json") LoadBlockData(path, assets);
  if (file == "data/characters.json") LoadCharaData(path, assets);
  if (file == "data/parts.json") LoadPartsData(path, assets);
  if (file == "data/achievements.json") LoadAchievementData(path);
  if (file == "data/lang.json") LoadLangData(path);
  if (file == "data/fonts.json") LoadLangFonts(path, assets);
  if (file == "data/links.json") LoadLinkSettings(path);
  if (file == "data/effects.json") engine::LoadParticleEffects(path);
  if (file == "sounds/effects.json") engine::LoadEffectDefs(path, error);
  if (file == "sounds/music.json") engine::LoadSongDefs(path, error);
  if (!error.empty()) throw std::runtime_error(error);
}

// A private copy of the asset folder, with one link in it that points out of it.
template <class Param>
class HostileAssets : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("blockhop_hostile_" + std::to_string(getpid()));
    fs::create_directories(root_ / "assets");
    for (const char* part : {"data", "sounds", "sprites"})
      fs::copy(kAssets + "/" + part, root_ / "assets" / part, fs::copy_options::recursive);
    fs::create_symlink(kAssets + "/sprites/coin.svg", root_ / "assets/sprites/outside.svg");
    fs::create_directories(root_ / "assets/sprites/folder.svg");
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Applies the edit, loads the file and puts it back; returns the error ("" when accepted).
  static std::string Refusal(const Hostile& c) {
    const fs::path path = root_ / "assets" / c.file;
    const std::string original = Read(path);
    if (c.value == kDelete) {
      fs::remove(path);
    } else if (c.pointer.empty()) {
      std::ofstream(path, std::ios::trunc) << c.value;
    } else {
      // A placeholder string marks the spot, so the raw text can be what no JSON value holds.
      nlohmann::json doc = nlohmann::json::parse(original);
      doc[nlohmann::json::json_pointer(c.pointer)] = "@hostile@";
      std::string text = doc.dump(1);
      text.replace(text.find("\"@hostile@\""), 11, c.value);
      std::ofstream(path, std::ios::trunc) << text;
    }
    std::string message;
    try {
      Load((root_ / "assets").string(), c.file);
    } catch (const std::exception& e) {
      message = e.what();
    }
    std::ofstream(path, std::ios::trunc) << original;
    return message;
  }

  static void ExpectRefused(const Hostile& c) {
    SCOPED_TRACE(c.file + " " + c.pointer + " = " + c.value);
    const std::string message = Refusal(c);
    ASSERT_FALSE(message.empty()) << "accepted";
    EXPECT_NE(message.find((root_ / "assets" / c.file).string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }

  static inline fs::path root_;
};

using HostileData = HostileAssets<Hostile>;

TEST_P(HostileData, IsRefusedNamingFileAndField) {
  ExpectRefused(GetParam());
}

// Every numeric designer field with each hostile number: what no double holds and what JSON
// cannot say are parse errors; the rest are refused by the field.
struct NumericField {
  std::string file, pointer, field;
};

void PrintTo(const NumericField& f, std::ostream* os) {
  *os << f.file << f.pointer;
}

using HostileNumbers = HostileAssets<NumericField>;

TEST_P(HostileNumbers, AreRefusedNamingFileAndField) {
  const NumericField& f = GetParam();
  for (const char* beyondJson : {"1e400", "-1e400", "NaN", "Infinity"})
    ExpectRefused({f.file, f.pointer, beyondJson, "not valid JSON"});
  for (const char* absurd : {"1e39", "-1e39", "1e12", "-1e12", "2147483648"})
    ExpectRefused({f.file, f.pointer, absurd, f.field});
}

std::vector<NumericField> NumericFields() {
  return {
      {"data/level.json", "/timePatterns/0/min", "field min"},
      {"data/level.json", "/timePatterns/4/max", "field max"},
      {"data/level.json", "/speedPatterns/0/min", "field min"},
      {"data/level.json", "/speedPatterns/4/max", "field max"},
      {"data/level.json", "/minArrivalGap", "field minArrivalGap"},
      {"data/level.json", "/firstInterval", "field firstInterval"},
      {"data/achievements.json", "/achievements/0/scoreToUnlock", "field scoreToUnlock"},
      {"data/fonts.json", "/en/face", "field face"},
      {"data/effects.json", "/perfect/burstCount", "field burstCount"},
      {"data/effects.json", "/perfect/maxParticles", "field maxParticles"},
      {"data/effects.json", "/perfect/rate", "field rate"},
      {"data/effects.json", "/perfect/duration", "field duration"},
      {"data/effects.json", "/perfect/area/0", "field area"},
      {"data/effects.json", "/perfect/lifetime/min", "field lifetime.min"},
      {"data/effects.json", "/perfect/startSpeed/max", "field startSpeed.max"},
      {"data/effects.json", "/perfect/direction", "field direction"},
      {"data/effects.json", "/perfect/spread", "field spread"},
      {"data/effects.json", "/perfect/gravity", "field gravity"},
      {"data/effects.json", "/perfect/drag", "field drag"},
      {"data/effects.json", "/perfect/startSize/min", "field startSize.min"},
      {"data/effects.json", "/perfect/endSize/max", "field endSize.max"},
      {"data/effects.json", "/perfect/startRotation/min", "field startRotation.min"},
      {"data/effects.json", "/perfect/rotationSpeed/max", "field rotationSpeed.max"},
      {"data/effects.json", "/perfect/glow", "field glow"},
      {"data/effects.json", "/perfect/sortingOrder", "field sortingOrder"},
      {"sounds/effects.json", "/effects/startShake/peak", "field peak"},
      {"sounds/effects.json", "/effects/startShake/layers/0/length", "field length"},
      {"sounds/effects.json", "/effects/startShake/layers/0/start", "field start"},
      {"sounds/effects.json", "/effects/startShake/layers/0/freqEnd", "field freqEnd"},
      {"sounds/effects.json", "/effects/startShake/layers/0/attack", "field attack"},
      {"sounds/effects.json", "/effects/startShake/layers/0/volume", "field volume"},
      {"sounds/effects.json", "/effects/startShake/layers/0/lowpass", "field lowpass"},
      {"sounds/music.json", "/songs/background/bpm", "field bpm"},
      {"sounds/music.json", "/songs/background/beatsPerBar", "field beatsPerBar"},
      {"sounds/music.json", "/songs/background/sections/A", "field sections.A"},
      {"sounds/music.json", "/songs/background/tracks/0/gate", "field gate"},
      {"sounds/music.json", "/songs/background/tracks/0/pan", "field pan"},
      {"sounds/music.json", "/songs/background/tracks/0/instrument/release", "field release"},
  };
}

INSTANTIATE_TEST_SUITE_P(EveryField, HostileNumbers, ::testing::ValuesIn(NumericFields()));

INSTANTIATE_TEST_SUITE_P(
    Limits, HostileData,
    ::testing::Values(
        // Signed overflow once drew a burst of INT_MAX + 1; a burst is at most 10000.
        Hostile{"data/effects.json", "/perfect/burstCount", "2147483647", "at most 10000"},
        Hostile{"data/effects.json", "/perfect/burstCount", R"({"min": 0, "max": 2147483647})",
                "field burstCount.max"},
        Hostile{"data/effects.json", "/perfect/maxParticles", "18446744073709551615",
                "field maxParticles"},
        Hostile{"data/effects.json", "/perfect/startColor", "[1e39, 0, 0, 1]", "field startColor"},
        // A loop of 32 bars of four beats at 20 a minute: over six minutes rendered at start-up.
        Hostile{"sounds/music.json", "/songs/background/bpm", "20", "longer than 300 s"},
        Hostile{"sounds/music.json", "/songs/background/tracks/0/parts/A", R"("C4/0.000001")",
                "field parts.A"},
        Hostile{"data/level.json", "/speedPatterns/4/max", "101", "field max"},
        Hostile{"data/level.json", "/timePatterns/0/min", "61", "field min"}));

INSTANTIATE_TEST_SUITE_P(
    Paths, HostileData,
    ::testing::Values(
        Hostile{"data/blocks.json", "/Items/0/img", "\"" + kAssets + "/sprites/coin.svg\"",
                "is absolute"},
        Hostile{"data/blocks.json", "/Items/0/img", R"("../assets/sprites/coin.svg")", "leaves"},
        Hostile{"data/characters.json", "/Items/0/sprite",
                R"("sprites/../../assets/sprites/coin.svg")", "leaves"},
        Hostile{"data/parts.json", "/Items/0/sprite", R"("sprites/outside.svg")", "leads out of"},
        Hostile{"data/effects.json", "/perfect/sprite", R"("../sprites/star")", "leaves"},
        Hostile{"data/effects.json", "/perfect/sprite", R"("outside")", "leads out of"}));

// Every designer field that names a file, with names no file can have and one naming a folder:
// each refused with the file, the field and the reason, never a file-system exception.
struct PathField {
  std::string file, pointer, field;
  std::string real;    // a name the field takes
  std::string folder;  // a name that leads to a folder
};

void PrintTo(const PathField& f, std::ostream* os) {
  *os << f.file << f.pointer;
}

using HostilePathNames = HostileAssets<PathField>;

TEST_P(HostilePathNames, AreRefusedNamingFileFieldAndReason) {
  const PathField& f = GetParam();
  std::string deep;
  while (deep.size() < 4100) deep += "d/";
  const std::pair<std::string, const char*> names[] = {
      {std::string(300, 'a'), "longer than a file name"},
      {deep + "x", "longer than 4095"},
      {f.real + "\\u0000.png", "NUL"},
      {f.folder, "is a folder"},
  };
  for (const auto& [name, reason] : names) {
    SCOPED_TRACE(name.substr(0, 40));
    const std::string message = Refusal({f.file, f.pointer, "\"" + name + "\"", reason});
    ASSERT_FALSE(message.empty()) << "accepted";
    for (const std::string& part :
         {(root_ / "assets" / f.file).string(), f.field, std::string(reason)})
      EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPathField, HostilePathNames,
    ::testing::Values(
        PathField{"data/blocks.json", "/Items/0/img", "field img", "sprites/coin.svg", "sprites"},
        PathField{"data/characters.json", "/Items/0/sprite", "field sprite", "sprites/coin.svg",
                  "sprites/folder.svg"},
        PathField{"data/parts.json", "/Items/0/sprite", "field sprite", "sprites/coin.svg",
                  "sprites"},
        PathField{"data/effects.json", "/perfect/sprite", "field sprite", "coin", "folder"},
        PathField{"data/fonts.json", "/en/file", "field file", "sprites/coin.svg", "sprites"}));

// The sky panel, stretched over the view, declaring sides up to the largest a picture may: the
// game plays and draws its frames (it once asked for gigabytes for them).
using HostileSky = HostileAssets<int>;

TEST_P(HostileSky, IsDrawnAtAnyDeclaredSize) {
  const fs::path sky = root_ / "assets/sprites/scenery/sky.svg";
  const std::string original = Read(sky);
  const std::string side = std::to_string(GetParam());
  std::string huge = original;
  const std::string plain = R"(width="100" height="100")";
  ASSERT_NE(huge.find(plain), std::string::npos);
  huge.replace(huge.find(plain), plain.size(), "width=\"" + side + "\" height=\"" + side + "\"");
  std::ofstream(sky, std::ios::trunc) << huge;

  const fs::path shot = root_ / ("sky" + side + ".png");
  SessionOptions options;
  options.dataDir = (root_ / "assets").string();
  options.seed = 5;
  options.language = "en";
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  std::istringstream script("frames 30\npress StartGame\nwait 3\nscreenshot " + shot.string() +
                            "\n");
  EXPECT_EQ(runner.Run(script), 0) << err.str();
  EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 0u);
  std::ofstream(sky, std::ios::trunc) << original;
}

INSTANTIATE_TEST_SUITE_P(DeclaredSides, HostileSky, ::testing::Values(4096, 6000, 8192));

// A catalogue entry's name: every language of the text table, each written, nothing else; an
// entry added without one is refused by its row.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileData,
    ::testing::Values(Hostile{"data/characters.json", "/Items/-",
                              R"({"sprite": "sprites/chara/chick.svg"})",
                              "Items row 8: field name is missing"},
                      Hostile{"data/parts.json", "/Items/2/name", R"({"en": "Hat"})",
                              "Items row 2: field name: language jp is missing"},
                      Hostile{"data/blocks.json", "/Items/1/name", R"("Stone")",
                              "field name: expected an object"},
                      Hostile{"data/blocks.json", "/Items/3/name/kr", R"("")",
                              "field name: language kr is empty"},
                      Hostile{"data/characters.json", "/Items/1/name/ru", "7",
                              "field name: language ru: expected a string"},
                      Hostile{"data/parts.json", "/Items/0/name/pt-BR", R"("Nenhum")",
                              "field name: unknown language pt-BR"}));

INSTANTIATE_TEST_SUITE_P(
    MissingAndEmpty, HostileData,
    ::testing::Values(Hostile{"data/level.json", "", kDelete, "not found"},
                      Hostile{"data/blocks.json", "", kDelete, "not found"},
                      Hostile{"data/effects.json", "", kDelete, "cannot open"},
                      Hostile{"sounds/music.json", "", kDelete, "cannot open"},
                      Hostile{"data/level.json", "", "", "not valid JSON"},
                      Hostile{"data/level.json", "", "{}", "timePatterns: missing"},
                      Hostile{"data/level.json", "", R"({"timePatterns": [], "speedPatterns": []})",
                              "needs at least 5"},
                      Hostile{"data/blocks.json", "", R"({"Items": []})", "needs at least 2"},
                      Hostile{"data/characters.json", "", R"({"Items": []})", "needs at least 2"},
                      Hostile{"data/achievements.json", "", R"({"achievements": []})",
                              "has no rows"},
                      Hostile{"data/lang.json", "", R"({"Items": []})", "has no rows"},
                      Hostile{"data/fonts.json", "", "{}", "en: missing"},
                      Hostile{"sounds/music.json", "", "{}", "no \"songs\" object"},
                      Hostile{"sounds/effects.json", "", "[]", "no \"effects\" object"}));

}  // namespace
}  // namespace game::testing
