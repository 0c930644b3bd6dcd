// Particle settings from JSON: every field read, the game's effects file, and errors that name
// the file, the effect and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/particles/ParticleEffects.h"

namespace engine {
namespace {

using nlohmann::json;

// Loads one object that mixes plain numbers, ranges, colours, enum names and a sprite, then
// compares the resulting struct field by field.
TEST(ParticleEffects, ReadsEveryKindOfField) {
  const json effect = json::parse(R"({
    "burstCount": {"min": 3, "max": 5}, "lifetime": 0.5, "startSpeed": {"min": 1, "max": 2},
    "direction": 45, "spread": 90, "evenSpread": true, "gravity": 9.5, "drag": 1,
    "startSize": {"min": 0.1, "max": 0.2}, "endSize": 0, "sizeEase": "OutBack",
    "startColor": "#ff8000", "endColor": "#00ff0080", "colorEase": "InCubic",
    "palette": ["#ffffff", [0, 0, 1]], "rotationSpeed": {"min": -90, "max": 90},
    "sprite": "star", "glow": 1, "sortingOrder": 7, "space": "local", "playOnAwake": true,
    "seed": 42, "area": [2, 0.5], "rate": 10, "duration": 1, "maxParticles": 64
  })");
  // The third argument is the folder in which the name "star" is looked up. Without it, a sprite
  // field is an error, as one row of the ParticleErrors table shows.
  const ParticleSettings s = LoadParticleSettings(effect, "test", BLOCKHOP_ASSET_DIR "/sprites");
  EXPECT_EQ(s.burstCount.min, 3);
  EXPECT_EQ(s.burstCount.max, 5);
  // A plain number fills both ends of a range, so 0.5 becomes min 0.5 and max 0.5.
  EXPECT_FLOAT_EQ(s.lifetime.min, 0.5f);
  EXPECT_FLOAT_EQ(s.lifetime.max, 0.5f);
  EXPECT_FLOAT_EQ(s.startSpeed.max, 2);
  EXPECT_FLOAT_EQ(s.direction, 45);
  EXPECT_TRUE(s.evenSpread);
  EXPECT_FLOAT_EQ(s.gravity, 9.5f);
  EXPECT_EQ(s.sizeEase, Ease::OutBack);
  EXPECT_EQ(s.startColor, Color::Hex(0xff8000));
  // The last two hex digits are alpha: 0x80 is 128, which gives 128 / 255, about 0.502.
  EXPECT_NEAR(s.endColor.a, 128.0f / 255, 1e-6);
  EXPECT_EQ(s.endColor.g, 1);
  EXPECT_EQ(s.colorEase, Ease::InCubic);
  ASSERT_EQ(s.palette.size(), 2u);
  // An array of three numbers gets alpha 1, so [0, 0, 1] loads as opaque blue.
  EXPECT_EQ(s.palette[1], (Color{0, 0, 1, 1}));
  // ASSERT stops the test here, because the next line dereferences the pointer.
  ASSERT_NE(s.sprite, nullptr);
  EXPECT_EQ(s.sprite->name, "star");
  EXPECT_EQ(s.sortingOrder, 7);
  EXPECT_EQ(s.space, ParticleSpace::Local);
  EXPECT_TRUE(s.playOnAwake);
  EXPECT_EQ(s.seed, 42u);
  EXPECT_EQ(s.area, (Vec2{2, 0.5f}));
  EXPECT_EQ(s.maxParticles, 64);

  // An empty object is valid input and leaves the defaults in place. No sprite folder is needed,
  // since no sprite is named.
  const ParticleSettings defaults = LoadParticleSettings(json::object(), "empty");
  // Compared with a default-constructed struct instead of a literal, so the default can change
  // without breaking this test.
  EXPECT_EQ(defaults.burstCount.max, ParticleSettings{}.burstCount.max);
  EXPECT_EQ(defaults.sprite, nullptr);
  EXPECT_FALSE(defaults.playOnAwake);
}

TEST(ParticleEffects, TheGamesEffectsLoadWithTheirSprites) {
  const auto effects = LoadParticleEffects(BLOCKHOP_ASSET_DIR "/data/effects.json");
  for (const char* name : {"perfect", "perfectEx", "coinGet", "stackShow"}) {
    // Ends the test on a missing effect before at() is asked for it.
    ASSERT_TRUE(effects.contains(name)) << name;
    const ParticleSettings& s = effects.at(name);
    EXPECT_GT(s.burstCount.min, 0) << name;
    // A burst larger than maxParticles would be cut short by the cap, so the data must keep its
    // upper bound within it.
    EXPECT_LE(s.burstCount.max, s.maxParticles) << name;
    EXPECT_NE(s.sprite, nullptr) << name;
  }
}

// One faulty input and the text expected after the "PARTICLES: <where>: " prefix.
struct BadField {
  const char* effect;  // a JSON object
  const char* message;
};

class ParticleErrors : public testing::TestWithParam<BadField> {};

TEST_P(ParticleErrors, NameTheFileEffectAndField) {
  const std::string where = "assets/data/effects.json perfect";
  try {
    // Called without a sprite folder on purpose: the row with "star" expects exactly that
    // complaint.
    LoadParticleSettings(json::parse(GetParam().effect), where);
    FAIL() << "accepted " << GetParam().effect;
  } catch (const ParticleError& e) {
    // The whole text is compared, so any change of wording in the loader has to be made in the
    // table too.
    EXPECT_EQ(std::string(e.what()), "PARTICLES: " + where + ": " + GetParam().message);
  }
}

// Each row holds a single fault, so the expected message doesn't depend on the order of the
// loader's checks. The path goes as deep as the fault: -1 is reported at "lifetime", a negative
// min at "lifetime.min", a bad palette entry at "palette[0]".
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleErrors,
    testing::Values(
        BadField{R"({"lifetime": {"min": 2, "max": 1}})",
                 "field lifetime: lifetime.min > lifetime.max"},
        BadField{R"({"lifetime": -1})", "field lifetime: must not be negative"},
        BadField{R"({"lifetime": {"min": -0.5, "max": 1}})",
                 "field lifetime.min: must not be negative"},
        BadField{R"({"lifetime": {"min": 0.5}})", "field lifetime.max: missing"},
        BadField{R"({"burstCount": -3})", "field burstCount: must not be negative"},
        BadField{R"({"burstCount": 2.5})", "field burstCount: expected a whole number"},
        BadField{R"({"burstCount": {"min": 9, "max": 4}})",
                 "field burstCount: burstCount.min > burstCount.max"},
        BadField{
            R"({"startColor": "gold"})",
            "field startColor: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] within 0..1"},
        BadField{R"({"endColor": [1, 2, 0]})",
                 "field endColor: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] within 0..1"},
        BadField{
            R"({"palette": ["#fff"]})",
            "field palette[0]: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] within 0..1"},
        BadField{R"({"spread": 400})", "field spread: must be within 0..360"},
        BadField{R"({"drag": -1})", "field drag: must not be below 0"},
        BadField{R"({"sizeEase": "Wobbly"})", "field sizeEase: unknown ease \"Wobbly\""},
        BadField{R"({"space": "screen"})", "field space: expected \"world\" or \"local\""},
        BadField{R"({"gravity": "down"})", "field gravity: expected a number"},
        BadField{R"({"lifetme": 1})", "field lifetme: unknown field"},
        BadField{R"({"playOnAwake": 1})", "field playOnAwake: expected true or false"},
        BadField{R"({"sprite": "star"})", "field sprite: no sprite folder to find \"star\" in"},
        BadField{R"([1, 2])", "expected an object of fields"}));

TEST(ParticleEffects, FileErrorsNameTheFileAndEffect) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time from writing to the same file.
  const fs::path dir = fs::temp_directory_path() / ("blockhop_fx_" + std::to_string(getpid()));
  fs::create_directories(dir / "data");
  const std::string path = (dir / "data" / "effects.json").string();
  auto expectError = [&](const std::string& text, const std::string& message) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader reads it. Opening it also truncates what the previous case wrote.
    std::ofstream(path) << text;
    try {
      LoadParticleEffects(path);
      // Unlike FAIL, this records the failure and goes on, so the later cases and the clean-up
      // still run.
      ADD_FAILURE() << "accepted " << text;
    } catch (const ParticleError& e) {
      // Searches for the start of the message only, which leaves room for further detail after it.
      EXPECT_NE(std::string(e.what()).find("PARTICLES: " + path + message), std::string::npos)
          << e.what();
    }
  };
  // Faults inside an effect put its name after the path, hence the leading space. Faults of the
  // whole file follow the path with a colon directly.
  expectError(R"({"spark": {"sprite": "nowhere"}})", " spark: field sprite: no sprite \"nowhere\"");
  expectError(R"({"spark": {"lifetime": {"min": 1, "max": 0}}})",
              " spark: field lifetime: lifetime.min > lifetime.max");
  expectError("{ not json", ": not valid JSON");
  expectError("[]", ": expected an object of named effects");
  fs::remove_all(dir);
  // With the directory gone, the stream in expectError can't create the file and fails silently,
  // so the loader meets a path that doesn't exist.
  expectError("", ": cannot open the file");
}

}  // namespace
}  // namespace engine
