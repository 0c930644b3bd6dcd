// The clip cache and lazy clips: a bank renders nothing until a clip is used; a cached clip is
// the synthesised one sample for sample; a damaged, truncated, foreign or old file is rendered
// again and rewritten; a changed definition changes the key; no usable folder means no cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/ClipCache.h"
#include "engine/audio/SongStream.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

// These texts are both written to the sound files and hashed into cache keys, so tests that build
// a key must use them byte for byte.
constexpr const char* kEffects = R"({"effects": {
  "blip": {"layers": [{"wave": "square", "freq": "C5", "freqEnd": "C6", "length": 0.08}]},
  "crash": {"layers": [{"wave": "noise", "freq": 3000, "length": 0.05}]}}})";
constexpr const char* kMusic = R"({"songs": {"tune": {"bpm": 240, "bars": 1, "tracks": [
  {"instrument": {"wave": "triangle"}, "notes": "C4/1 E4+G4/1 r/1 C5/1"}]}}})";

namespace fs = std::filesystem;

// Each test gets its own folder tree, named after the process so that parallel runs do not
// collide, and removes it at the end. Calling Load again gives new clips that have not rendered,
// which is how a test makes the cache file be read.
class ClipCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("blockhop_clipcache_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "sounds");
    // The unnamed stream closes at the end of the statement, so the text is on disk before a bank
    // is loaded.
    std::ofstream(root_ / "sounds/effects.json") << kEffects;
    std::ofstream(root_ / "sounds/music.json") << kMusic;
    // The folder is only named here, not created; a test below relies on its absence until
    // something is stored.
    cache_ = std::make_shared<const ClipCache>(root_ / "cache");
  }
  void TearDown() override { fs::remove_all(root_); }

  SoundBank Load(std::shared_ptr<const ClipCache> cache) {
    std::string error;
    SoundBank bank = LoadSoundBank((root_ / "sounds").string(), error, std::move(cache));
    EXPECT_EQ(error, "");
    return bank;
  }
  // The samples the synthesiser makes for each clip, straight from the definitions.
  std::vector<float> Fresh(const std::string& name) {
    std::string error;
    for (const EffectDef& d : ParseEffectDefs(kEffects, "effects.json", error))
      if (d.name == name) return RenderEffectSamples(d);
    for (const SongDef& d : ParseSongDefs(kMusic, "music.json", error))
      if (d.name == name) return RenderSongSamples(d);
    // An unknown name fails the test here instead of letting an empty vector pass for a silent
    // clip.
    ADD_FAILURE() << "no clip " << name;
    return {};
  }

  fs::path root_;
  std::shared_ptr<const ClipCache> cache_;
};

TEST_F(ClipCacheTest, LoadingRendersNothingAndKnowsEveryLength) {
  const SoundBank bank = Load(cache_);
  ASSERT_EQ(bank.size(), 3u);
  EXPECT_FALSE(fs::exists(root_ / "cache"));  // nothing rendered, nothing stored
  for (const auto& [name, clip] : bank) {
    EXPECT_FALSE(clip->IsRendered()) << name;
    // The frame count is known from the definition alone. Reading the samples then forces the
    // render, and the count must not change, or timing worked out beforehand would be wrong.
    const int promised = clip->frameCount();
    EXPECT_EQ(clip->samples().size(), Fresh(name).size()) << name;
    EXPECT_EQ(clip->frameCount(), promised) << name;
    EXPECT_TRUE(clip->IsRendered()) << name;
  }
  EXPECT_EQ(bank.at("tune")->channels(), 2);
}

TEST_F(ClipCacheTest, ACachedClipIsTheSynthesisedOneSampleForSample) {
  // Reading the samples is what triggers the render and the store; the result itself is not needed
  // here.
  for (const auto& [name, clip] : Load(cache_)) clip->samples();  // renders and stores
  for (const auto& [name, clip] : Load(cache_)) {
    ASSERT_TRUE(fs::exists(cache_->PathFor(name))) << name;
    EXPECT_EQ(clip->samples(), Fresh(name)) << name;
  }
}

TEST_F(ClipCacheTest, AStoredClipIsReadInsteadOfRendered) {
  // Planted samples under the right key prove the bank reads the file rather than rendering.
  const std::uint64_t definitions =
      ClipCache::DefinitionsKey(std::string(kEffects) + '\0' + kMusic);
  // A constant level that the synthesiser would not make for this clip. The length has to be the
  // real one, since a load also checks the number of samples.
  std::vector<float> planted(Fresh("blip").size(), 0.25f);
  // The key has to match the one the bank works out: the effects text, a zero byte, then the music
  // text, combined with the clip's name.
  ASSERT_TRUE(cache_->Store("blip", ClipCache::Key("blip", definitions), planted));
  EXPECT_EQ(Load(cache_).at("blip")->samples(), planted);
}

TEST_F(ClipCacheTest, AStoredSongPeakIsUsedInsteadOfThePeakPass) {
  // A song's file holds the peak its loop is normalised by; a planted one twice the real peak
  // halves the song.
  std::string error;
  const SongDef song = ParseSongDefs(kMusic, "music.json", error).at(0);
  SongStream raw(std::make_shared<const SongPlan>(song), 1.0f);
  std::vector<float> loop(2 * static_cast<std::size_t>(SongFrameCount(song)));
  raw.Read(loop.data(), SongFrameCount(song));
  float peak = 0;
  for (float s : loop) peak = std::max(peak, std::fabs(s));
  const std::uint64_t definitions =
      ClipCache::DefinitionsKey(std::string(kEffects) + '\0' + kMusic);
  const float target = std::pow(10.0f, song.peakDb / 20);
  EXPECT_NEAR(Load(cache_).at("tune")->Peak(), target, 1e-6f);
  ASSERT_TRUE(cache_->Store("tune", ClipCache::Key("tune", definitions), {2 * peak}));
  EXPECT_NEAR(Load(cache_).at("tune")->Peak(), target / 2, 1e-6f);
}

TEST_F(ClipCacheTest, ABadFileIsRenderedAgainAndRewritten) {
  const std::string clip = "blip";
  using Damage = std::function<void(const fs::path&)>;
  auto patch = [](std::streamoff at, char byte) {
    return [at, byte](const fs::path& p) {
      std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(at);
      f.put(byte);
    };
  };
  const struct {
    const char* what;
    Damage damage;
  } table[] = {
      {"a flipped sample", patch(40 + 1001, 0x5a)},
      {"a foreign magic", patch(0, 'X')},
      {"another file format", patch(8, 7)},
      {"another synthesiser version", patch(12, static_cast<char>(kSynthVersion + 1))},
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 4); }},
      {"trailing bytes", [](const fs::path& p) { std::ofstream(p, std::ios::app) << 'x'; }},
      {"cut inside the header", [](const fs::path& p) { fs::resize_file(p, 20); }},
      {"another clip's file",
       [&](const fs::path& p) {
         fs::copy_file(cache_->PathFor("crash"), p, fs::copy_options::overwrite_existing);
       }},
  };
  for (const auto& row : table) {
    for (const auto& [name, c] : Load(cache_)) c->samples();
    const fs::path file = cache_->PathFor(clip);
    row.damage(file);
    EXPECT_EQ(Load(cache_).at(clip)->samples(), Fresh(clip)) << row.what;
    // The damaged file was replaced by a good one.
    const std::uint64_t definitions =
        ClipCache::DefinitionsKey(std::string(kEffects) + '\0' + kMusic);
    EXPECT_TRUE(cache_->Load(clip, ClipCache::Key(clip, definitions), Fresh(clip).size()))
        << row.what;
  }
}

TEST_F(ClipCacheTest, TheKeyFollowsTheNameAndEveryByteOfTheDefinitions) {
  const std::string text = std::string(kEffects) + '\0' + kMusic;
  std::string changedText = text;
  // Changes one byte, C5 to D5, and leaves the length of the text alone.
  changedText[changedText.find("C5")] = 'D';
  const std::uint64_t defs = ClipCache::DefinitionsKey(text);
  const std::uint64_t changed = ClipCache::DefinitionsKey(changedText);
  EXPECT_EQ(ClipCache::DefinitionsKey(text), defs);
  EXPECT_NE(defs, changed);
  EXPECT_EQ(ClipCache::Key("blip", defs), ClipCache::Key("blip", defs));
  EXPECT_NE(ClipCache::Key("blip", defs), ClipCache::Key("blip", changed));
  EXPECT_NE(ClipCache::Key("blip", defs), ClipCache::Key("crash", defs));
  // A file stored before the change is not used after it.
  for (const auto& [name, c] : Load(cache_)) c->samples();
  // The name and the sample count still fit the stored file, so only the changed key can be the
  // reason for refusing it.
  EXPECT_FALSE(cache_->Load("blip", ClipCache::Key("blip", changed), Fresh("blip").size()));
}

TEST_F(ClipCacheTest, NoUsableFolderMeansNoCache) {
  std::ofstream(root_ / "a_file") << "not a folder";
  // Two ways to have no folder: an empty path, and a path below a regular file, where no directory
  // can be made.
  for (const fs::path& folder : {fs::path(), root_ / "a_file" / "cache"}) {
    auto cache = std::make_shared<const ClipCache>(folder);
    EXPECT_FALSE(cache->Store("blip", 1, {0.5f}));
    EXPECT_FALSE(cache->Load("blip", 1, 1));
    // A cache that cannot store must not cost the caller anything but time: the clip is rendered
    // as usual.
    EXPECT_EQ(Load(cache).at("blip")->samples(), Fresh("blip")) << folder;
  }
}

TEST_F(ClipCacheTest, TheDefaultFolderIsTheUsersCache) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // Copied, because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = xdg ? xdg : "";
  setenv("XDG_CACHE_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(ClipCache::DefaultFolder(), fs::path("/tmp/xdg/blockhop/sounds"));
  unsetenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(ClipCache::DefaultFolder(), fs::path(home) / ".cache/blockhop/sounds");
  }
  // If the variable was not set at the start, the unsetenv above has already restored that state.
  if (xdg) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST(LazyClipTest, RendersOnceForAnyNumberOfThreads) {
  std::atomic<int> renders = 0;
  // Two channels of three frames need six samples. The counter is atomic because any of the
  // threads may be the one that renders.
  const AudioClip clip("c", 2, 3, [&renders] {
    ++renders;
    return std::vector<float>{1, 2, 3, 4, 5, 6};
  });
  EXPECT_EQ(clip.length(), 3.0f / AudioClip::kSampleRate);
  EXPECT_EQ(renders, 0);
  std::vector<std::thread> threads;
  // Sized before the threads start, so the references they hold stay valid, and each thread writes
  // only to its own element.
  std::vector<std::vector<float>> seen(4);
  for (auto& s : seen) threads.emplace_back([&clip, &s] { s = clip.samples(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(renders, 1);
  for (const auto& s : seen) EXPECT_EQ(s, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace engine
