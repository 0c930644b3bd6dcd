// The sound manager: the overlap limit and volume scaling per entry, the music state, and the
// two persistent switches.
#include <map>
#include <set>
#include <string>

#include "SceneFixture.h"
#include "app/GameSession.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "scenery/SoundManager.h"

namespace game::testing {
namespace {

engine::AudioClipPtr Clip(const std::string& name, float seconds) {
  return std::make_shared<engine::AudioClip>(
      name, 1, std::vector<float>(static_cast<size_t>(seconds * engine::AudioClip::kSampleRate)));
}

class SoundManagerTest : public SceneFixture {
 protected:
  SoundManagerTest() {
    WithoutCharacter();
    data_.sounds = {{"charaJump", Clip("charaJump", 1.0f)},
                    {"coinOnBlock", Clip("coinOnBlock", 0.5f)},
                    {"bg_mountain", Clip("bg_mountain", 8)},
                    {"background", Clip("background", 8)}};
  }
  SoundManager& sounds() { return *SoundManager::Instance(); }
  std::vector<engine::PlayRecord> Plays() { return app().audio().TakePlayLog(); }
  void Play(const SoundPtr& s, bool special = false) { sounds().PlaySound(s, special, true, 1); }
};

TEST_F(SoundManagerTest, OverlappingPlaysScaleDownAndTheEighthIsDropped) {
  Build();
  app().StepFrame();
  Plays();
  for (int i = 0; i < 8; ++i) Play(sounds().charaJump);
  Play(sounds().coinOnBlock);  // another entry keeps its own count
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 8u);
  EXPECT_FLOAT_EQ(plays[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(plays[2].volume, 1.0f / 3);
  EXPECT_FLOAT_EQ(plays[6].volume, 1.0f / 7);
  EXPECT_EQ(plays[7].clip, "coinOnBlock");
  EXPECT_FLOAT_EQ(plays[7].volume, 1.0f);
  EXPECT_EQ(sounds().charaJump->simultaneousPlayCount, 7);
}

TEST_F(SoundManagerTest, ASlotIsFreedAtSeventyPercentOfTheClip) {
  Build();
  app().StepFrame();
  Play(sounds().charaJump);
  app().StepSeconds(0.68);
  EXPECT_EQ(sounds().charaJump->simultaneousPlayCount, 1);
  app().StepSeconds(0.04);
  EXPECT_EQ(sounds().charaJump->simultaneousPlayCount, 0);
}

TEST_F(SoundManagerTest, SpecialPlaysUseTheirOwnSourceOrFallBack) {
  Build();
  app().StepFrame();
  Plays();
  Play(sounds().charaJump, true);
  sounds().specialSfxSource = nullptr;
  Play(sounds().coinOnBlock, true);
  const auto plays = Plays();
  EXPECT_EQ(plays[0].source, "special");
  EXPECT_EQ(plays[1].source, "effects");
}

TEST_F(SoundManagerTest, SwitchesPersistAndMuteTheirSources) {
  Build();
  app().saveStore().SaveInt(SoundManager::MUSIC_PREF_KEY, 5);  // anything but 0 is on
  int musicEvents = 0, soundEvents = 0;
  SoundManager::MusicStatusChanged().Subscribe([&](bool) { ++musicEvents; });
  SoundManager::SoundStatusChanged().Subscribe([&](bool) { ++soundEvents; });
  app().StepFrame();
  EXPECT_EQ(app().saveStore().LoadInt(SoundManager::MUSIC_PREF_KEY, -1), 1);
  EXPECT_EQ(app().saveStore().LoadInt(SoundManager::SOUND_PREF_KEY, -1), 1);
  EXPECT_EQ(soundEvents, 0);  // first start: the stored value did not change

  sounds().ToggleSound();
  EXPECT_TRUE(sounds().IsSoundOff());
  EXPECT_TRUE(sounds().sfxSource->mute());
  EXPECT_TRUE(sounds().specialSfxSource->mute());
  EXPECT_EQ(soundEvents, 1);
  sounds().SetSoundOn(false);  // the same value again: stored, no event
  EXPECT_EQ(soundEvents, 1);
  Play(sounds().charaJump);  // still counted while muted
  EXPECT_EQ(sounds().charaJump->simultaneousPlayCount, 1);
  EXPECT_TRUE(Plays().back().muted);
}

TEST_F(SoundManagerTest, MusicPausesWithItsSwitchAndResumesWhereItWas) {
  Build();
  app().StepSeconds(0.6);  // Prepare: the title music
  EXPECT_EQ(sounds().MusicName(), "bg_mountain");
  game().StartGame();
  EXPECT_EQ(sounds().MusicName(), "background");
  app().StepSeconds(1);
  sounds().ToggleMusic();
  EXPECT_EQ(sounds().MusicState(), SoundManager::PlayingState::Paused);
  EXPECT_TRUE(sounds().bgmSource->mute());
  const float at = sounds().bgmSource->time();
  app().StepSeconds(1);
  sounds().ToggleMusic();
  EXPECT_EQ(sounds().MusicState(), SoundManager::PlayingState::Playing);
  EXPECT_NEAR(sounds().bgmSource->time(), at, 0.05);
  game().GameOver();
  EXPECT_EQ(sounds().MusicName(), "bg_mountain");
  sounds().StopMusic();
  sounds().ToggleMusic();  // stopped: only the switch and the mute change
  sounds().ToggleMusic();
  EXPECT_EQ(sounds().MusicState(), SoundManager::PlayingState::Stopped);
}

// The title music across a restart: the track playing when the scene reloads (from the game-over
// screen, or from the title as the carousel and capsule machine do) is the one the new scene asks
// for, so it plays on without a second start; the next game over resumes it where play left it.
struct ReloadCase {
  const char* name;
  bool fromGameOver;
};

class MusicAcrossReloadTest : public SoundManagerTest,
                              public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(MusicAcrossReloadTest, TheTitleMusicPlaysOnThroughTheReload) {
  Build();
  if (GetParam().fromGameOver) {
    StartPlaying();
    app().StepSeconds(1);
    game().GameOver();
  }
  app().StepSeconds(0.6);
  ASSERT_EQ(sounds().MusicName(), "bg_mountain");
  Plays();
  engine::AudioSource* music = sounds().bgmSource;
  const float at = music->time();
  const SoundManager* old = &sounds();
  game().RestartGame(0.5f);
  ASSERT_TRUE(Until(
      [&] {
        return SoundManager::Instance() != old && game().GetGameState() == GameState::Prepare;
      },
      5));
  for (const auto& play : Plays()) EXPECT_NE(play.clip, "bg_mountain") << "again at " << play.time;
  EXPECT_EQ(sounds().MusicName(), "bg_mountain");
  EXPECT_EQ(sounds().MusicState(), SoundManager::PlayingState::Playing);
  EXPECT_GT(music->time(), at + 0.5f);  // carried on, not back at its start

  const float left = music->time();
  game().StartGame();
  game().GameOver();
  EXPECT_EQ(Plays().back().clip, "bg_mountain");
  EXPECT_NEAR(music->time(), left, 0.05);  // back where the start left it, not at its intro
}

// Short runs one after another: each song goes on from where the last switch left it, so the
// play song's intro is heard once, not at every start.
TEST_F(SoundManagerTest, EachSongGoesOnWhereTheLastRunLeftIt) {
  Build();
  app().StepSeconds(2);  // the title
  engine::AudioSource* music = sounds().bgmSource;
  EXPECT_GT(music->crossfade(), 0) << "the scene sets the music's crossfade";
  std::map<std::string, float> leftAt = {{"background", 0}};
  for (const double seconds : {3.0, 1.0, 2.5, 0.5, 4.0}) {
    leftAt[sounds().MusicName()] = music->time();
    const bool start = game().GetGameState() != GameState::Playing;
    start ? game().StartGame() : game().GameOver();
    const std::string song = start ? "background" : "bg_mountain";
    ASSERT_EQ(sounds().MusicName(), song);
    EXPECT_NEAR(music->time(), leftAt[song], 0.02) << song << " after " << seconds << " s";
    app().StepSeconds(seconds);
  }
  EXPECT_GT(leftAt["background"], 3.4f) << "the play song has gone on over three runs";
}

INSTANTIATE_TEST_SUITE_P(Restarts, MusicAcrossReloadTest,
                         ::testing::Values(ReloadCase{"FromGameOver", true},
                                           ReloadCase{"FromTheTitle", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real game, headless: its sounds reach the silent device by name and with their lengths,
// but not one clip of the bank is synthesised (a silent run never needs samples).
TEST(HeadlessSoundTest, TheGamePlaysItsSoundsWithoutRenderingAny) {
  SessionOptions options;
  options.seed = 5;
  GameSession session(options);
  engine::Application& app = session.app();
  app.StepSeconds(1);
  const engine::ButtonSearch start = engine::SearchButtonByOperation(app, "StartGame");
  ASSERT_NE(start.button, nullptr);
  start.button->Click();
  app.StepSeconds(12);  // the first block strikes the idle character: a game over
  std::set<std::string> played;
  for (const engine::PlayRecord& play : app.audio().TakePlayLog()) played.insert(play.clip);
  for (const char* name : {"bg_mountain", "background", "startShake", "blockHit", "gameOver"}) {
    EXPECT_TRUE(played.count(name)) << name;
  }
  ASSERT_FALSE(session.data().sounds.empty());
  for (const auto& [name, clip] : session.data().sounds) {
    EXPECT_FALSE(clip->IsRendered()) << name;
    EXPECT_GT(clip->length(), 0) << name;
  }
}

}  // namespace
}  // namespace game::testing
