// The game's own sound set: every definition in assets/sounds loads and renders each named clip
// at a sensible length and level; a broken folder stops loading with its message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"

namespace engine {
namespace {

// Checks the shipped sounds as a whole: GameSoundsTest renders the asset folder into one bank that
// its tests share, and they measure the finished clips. Its tests assert first that the load error
// is empty, so a failed load shows the loader's message instead of a row of missing names. Pitch
// and tempo can't be read back from a clip, so two tests parse the JSON again and set the
// definitions beside the rendered lengths. BrokenSoundsTest leaves the shared bank alone and
// writes small faulty folders of its own.
const std::string kSounds = std::string(BLOCKHOP_ASSET_DIR) + "/sounds";

// Full scale, 1, gives 0 dB and 0.5 gives about -6 dB. Zero gives minus infinity, which fails the
// lower limits below.
float Db(float amplitude) {
  return 20 * std::log10(amplitude);
}

class GameSoundsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // The load must come before error is copied into error_, since it fills error in.
    bank_ = new SoundBank(LoadSoundBank(kSounds, error));
    error_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete bank_;
    delete error_;
  }
  // Null until SetUpTestSuite runs. The fixture owns both objects, and test bodies must only read
  // them, since a change would reach the tests that follow.
  static SoundBank* bank_;
  static std::string* error_;
};

SoundBank* GameSoundsTest::bank_ = nullptr;
std::string* GameSoundsTest::error_ = nullptr;

TEST_F(GameSoundsTest, EveryEffectTheGameNamesIsThereAtItsLength) {
  ASSERT_EQ(*error_, "");
  const struct {
    const char* name;
    float minSeconds, maxSeconds;
  } table[] = {
      {"startShake", 0.5f, 0.7f},     {"button", 0.03f, 0.12f},      {"blockHit", 0.3f, 0.5f},
      {"gameOver", 1.0f, 1.4f},       {"tick", 0.005f, 0.06f},       {"charaJump", 0.2f, 0.3f},
      {"charaOnBlock", 0.08f, 0.16f}, {"coinOnBlock", 0.25f, 0.35f}, {"stackNumShow", 0.6f, 1.0f},
      {"bgSlide", 0.5f, 0.7f},        {"giftBoxShake", 0.2f, 0.8f},  {"coinBurst", 0.2f, 0.8f},
      {"dialRotate", 0.1f, 0.6f},     {"ballFall", 0.2f, 0.8f},      {"gachaOpen", 0.2f, 0.9f},
      {"itemGet", 0.2f, 0.9f},
  };
  for (const auto& row : table) {
    const auto it = bank_->find(row.name);
    ASSERT_NE(it, bank_->end()) << row.name;
    EXPECT_GE(it->second->length(), row.minSeconds) << row.name;
    EXPECT_LE(it->second->length(), row.maxSeconds) << row.name;
  }
}

TEST_F(GameSoundsTest, JustBlockChimesClimbTheCMajorScale) {
  ASSERT_EQ(*error_, "");
  std::string error;
  const auto defs = LoadEffectDefs(kSounds + "/effects.json", error);
  ASSERT_EQ(error, "");
  const char* scale[] = {"C5", "D5", "E5", "F5", "G5", "A5", "B5", "C6"};
  for (int i = 0; i < 8; ++i) {
    // Names count from 1 while the scale is indexed from 0: justBlock1 pairs with C5 and
    // justBlock8 with C6.
    const std::string name = "justBlock" + std::to_string(i + 1);
    const auto def =
        std::find_if(defs.begin(), defs.end(), [&](const EffectDef& d) { return d.name == name; });
    ASSERT_NE(def, defs.end()) << name;
    ASSERT_GE(def->layers.size(), 2u) << name << " needs two partials";
    EXPECT_NEAR(def->layers[0].freq, *NoteFrequency(scale[i]), 0.5) << name;
    EXPECT_NEAR(bank_->at(name)->length(), 0.35f, 0.05f) << name;
  }
}

TEST_F(GameSoundsTest, ClipsStayWithinLevelLimitsAndEndQuietly) {
  ASSERT_EQ(*error_, "");
  for (const auto& [name, clip] : *bank_) {
    // Effects render to one channel and songs to two, so the channel count tells them apart.
    const bool music = clip->channels() == 2;
    ASSERT_GT(clip->frameCount(), 0) << name;
    EXPECT_LE(Db(clip->Peak()), music ? -8.9f : -2.9f) << name;
    EXPECT_GE(Db(clip->Peak()), music ? -12.0f : -12.0f) << name;
    EXPECT_GE(Db(clip->Rms()), -40.0f) << name << " is nearly silent";
    // An effect stops at its last sample, so a value far from zero there would be heard as a jump
    // to silence. A song's last sample runs on into its first, so it may end at any level.
    if (!music) {
      EXPECT_LT(std::fabs(clip->samples().back()), 1e-3f) << name << " ends in a click";
    }
  }
}

TEST_F(GameSoundsTest, SongsLoopAtTheirTempoAfterAtLeastAMinute) {
  ASSERT_EQ(*error_, "");
  std::string error;
  const auto songs = LoadSongDefs(kSounds + "/music.json", error);
  ASSERT_EQ(error, "");
  const struct {
    const char* name;
    float minBpm, maxBpm, minSeconds, maxSeconds;
  } table[] = {{"bg_mountain", 80, 100, 60, 120}, {"background", 120, 140, 60, 120}};
  for (const auto& row : table) {
    const auto song = std::find_if(songs.begin(), songs.end(),
                                   [&](const SongDef& s) { return s.name == row.name; });
    ASSERT_NE(song, songs.end()) << row.name;
    EXPECT_GE(song->bpm, row.minBpm);
    EXPECT_LE(song->bpm, row.maxBpm);
    const AudioClip& clip = *bank_->at(row.name);
    // The loop is cut to whole frames, so the clip may differ from the exact length by up to one.
    EXPECT_NEAR(clip.length(), SongLoopSeconds(*song), 1.0 / AudioClip::kSampleRate);
    EXPECT_GE(clip.length(), row.minSeconds);
    EXPECT_LE(clip.length(), row.maxSeconds);
  }
}

// The longest stretch of frames, in seconds, in which every channel of the song's loop is 0 as
// 16-bit sound, and where it starts. The loop repeats, so a stretch may run over its end.
struct Stretch {
  double seconds = 0, at = 0;
};
Stretch LongestSilence(const AudioClip& clip) {
  const std::vector<float>& s = clip.samples();
  const int frames = clip.frameCount(), channels = clip.channels();
  auto silent = [&](int f) {
    for (int c = 0; c < channels; ++c) {
      if (ToPcm16(s[static_cast<std::size_t>(f % frames) * channels + c]) != 0) return false;
    }
    return true;
  };
  int longest = 0, longestAt = 0;
  for (int f = 0, run = 0; f < 2 * frames && run < frames; ++f) {
    run = silent(f) ? run + 1 : 0;
    if (run > longest) longest = run, longestAt = f + 1 - run;
  }
  const double rate = AudioClip::kSampleRate;
  return {longest / rate, (longestAt % frames) / rate};
}

TEST_F(GameSoundsTest, SongsHaveNoDropoutOfDigitalSilence) {
  ASSERT_EQ(*error_, "");
  for (const char* name : {"bg_mountain", "background"}) {
    const Stretch silence = LongestSilence(*bank_->at(name));
    EXPECT_LE(silence.seconds, 0.05)
        << name << ": " << silence.seconds << " s silent from " << silence.at << " s";
  }
}

class BrokenSoundsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ =
        std::filesystem::temp_directory_path() / ("blockhop_sounds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // loader opens it.
  void Write(const char* file, const char* text) { std::ofstream(dir_ / file) << text; }

  std::filesystem::path dir_;
};

TEST_F(BrokenSoundsTest, ABrokenDefinitionStopsLoading) {
  Write("effects.json", R"({"effects": {"jump": {"layers": [{"wave": "sqare"}]}}})");
  // A valid, empty song list leaves the misspelt wave as the only fault.
  Write("music.json", R"({"songs": {}})");
  std::string error;
  EXPECT_TRUE(LoadSoundBank(dir_.string(), error).empty());
  EXPECT_EQ(error, "AUDIO: " + (dir_ / "effects.json").string() +
                       R"( effect jump: layer 1: field wave: unknown "sqare")");
}

TEST_F(BrokenSoundsTest, AMissingFileOrASharedNameStopsLoading) {
  // An empty layer is legal and takes the defaults, so the first load can fail only on the absent
  // music.json.
  Write("effects.json", R"({"effects": {"tune": {"layers": [{}]}}})");
  std::string error;
  EXPECT_TRUE(LoadSoundBank(dir_.string(), error).empty());
  EXPECT_NE(error.find("music.json: cannot open the file"), std::string::npos) << error;
  Write("music.json", R"({"songs": {"tune": {"tracks": [{"instrument": {}, "notes": "C4/1"}]}}})");
  EXPECT_TRUE(LoadSoundBank(dir_.string(), error).empty());
  EXPECT_NE(error.find("song tune: an effect in effects.json has the same name"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace engine
