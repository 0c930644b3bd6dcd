// Sources on both devices: what the play log records, one-shots mixed over a source's clip,
// pause/resume/stop state, mute now and later, clip timing by the device clock, and that a
// source's controls reach only its own mixer channels. The mixer runs on SDL's dummy driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerDevice.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/audio/SilentDevice.h"

namespace engine {
namespace {

// A quiet sine of the given length. The samples are interleaved, so a stereo clip needs two for
// each frame. The tests depend on the length and the channel count, not on how it sounds.
AudioClipPtr Tone(const std::string& name, float seconds, int channels = 1) {
  const int frames = static_cast<int>(seconds * AudioClip::kSampleRate);
  std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.1f * static_cast<float>(std::sin(i * 0.05));
  }
  return std::make_shared<const AudioClip>(name, channels, std::move(samples));
}

enum class Backend { Silent, Mixer };

// Each TEST_P runs once for each device, so it may expect only what both do. Times come from
// SetTime rather than from waiting, which gives the real mixer and the silent device the same
// clock.
class AudioSourceTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Silent) {
      device_ = std::make_unique<SilentDevice>();
    } else {
      // SDL reads the variable when audio is opened, so it has to be set before Open. The dummy
      // driver needs no sound card.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::string error;
      device_ = MixerDevice::Open(error);
      // A skip in SetUp also keeps the test body from running, so the null source pointers are
      // never used.
      if (!device_) GTEST_SKIP() << error;
    }
    music_ = &device_->CreateSource("music");
    effects_ = &device_->CreateSource("effects");
  }

  std::unique_ptr<AudioDevice> device_;
  AudioSource* music_ = nullptr;
  AudioSource* effects_ = nullptr;
  // Long enough that nothing ends by itself while a test runs on the real mixer.
  AudioClipPtr song_ = Tone("song", 60, 2);
  AudioClipPtr ding_ = Tone("ding", 30);
};

TEST_P(AudioSourceTest, PlaysAreLoggedWithSourceVolumeMuteAndTime) {
  music_->SetClip(song_);
  music_->SetVolume(0.5f);
  device_->SetTime(2.5);
  music_->Play();
  // Muting does not suppress the record: the play is logged with its own volume, 0.8, and the
  // muted flag set.
  effects_->SetMute(true);
  device_->SetTime(3);
  effects_->PlayOneShot(ding_, 0.8f);
  // A null clip plays nothing and leaves no record, which is why the log holds two entries and not
  // three.
  effects_->PlayOneShot(nullptr);
  std::vector<PlayRecord> log = device_->TakePlayLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].clip, "song");
  EXPECT_EQ(log[0].source, "music");
  EXPECT_FLOAT_EQ(log[0].volume, 0.5f);
  EXPECT_FALSE(log[0].muted);
  EXPECT_DOUBLE_EQ(log[0].time, 2.5);
  EXPECT_EQ(log[1].clip, "ding");
  EXPECT_EQ(log[1].source, "effects");
  EXPECT_FLOAT_EQ(log[1].volume, 0.8f);
  EXPECT_TRUE(log[1].muted);
  EXPECT_DOUBLE_EQ(log[1].time, 3);
  // Taking the log also empties it.
  EXPECT_TRUE(device_->TakePlayLog().empty());

  double now = 7;
  // From here the records are stamped by calling this function, in place of the last SetTime value
  // of 3. It holds a reference to the local, which therefore has to outlive the plays.
  device_->SetTimeSource([&now] { return now; });
  effects_->PlayOneShot(ding_);
  EXPECT_DOUBLE_EQ(device_->PlayLog().at(0).time, 7);
}

TEST_P(AudioSourceTest, OneShotMixesOverTheClipWithoutReplacingIt) {
  music_->SetClip(song_);
  music_->SetLoop(true);
  music_->Play();
  music_->PlayOneShot(ding_);
  music_->PlayOneShot(ding_, 0.3f);
  // Compares the pointers: the source still holds the very same clip object.
  EXPECT_EQ(music_->clip(), song_);
  EXPECT_TRUE(music_->IsPlaying());
  // A one-shot on a source with no clip of its own plays without starting one.
  effects_->PlayOneShot(ding_);
  EXPECT_EQ(effects_->clip(), nullptr);
  EXPECT_FALSE(effects_->IsPlaying());
}

TEST_P(AudioSourceTest, PauseResumeAndStopSetThePlayState) {
  music_->Play();
  EXPECT_FALSE(music_->IsPlaying()) << "no clip, nothing to play";
  EXPECT_TRUE(device_->PlayLog().empty());

  music_->SetClip(song_);
  music_->Play();
  EXPECT_TRUE(music_->IsPlaying());
  EXPECT_FALSE(music_->IsPaused());
  music_->Pause();
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_TRUE(music_->IsPaused());
  music_->UnPause();
  EXPECT_TRUE(music_->IsPlaying());
  EXPECT_FALSE(music_->IsPaused());
  music_->Pause();
  // Play on a paused source also clears the pause, so no UnPause is needed after it.
  music_->Play();  // restarts, no longer paused
  EXPECT_TRUE(music_->IsPlaying());
  EXPECT_FALSE(music_->IsPaused());
  music_->Stop();
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_FALSE(music_->IsPaused());
  EXPECT_FLOAT_EQ(music_->time(), 0);
  // Stop while paused leaves the source stopped, not paused.
  music_->Play();
  music_->Pause();
  music_->Stop();
  EXPECT_FALSE(music_->IsPaused());
  EXPECT_FALSE(effects_->IsPlaying()) << "the other source was never played";
}

TEST_P(AudioSourceTest, MutedMusicKeepsItsPlaceAndResumesWhereItWasPaused) {
  music_->SetClip(song_);
  music_->SetLoop(true);
  device_->SetTime(10);
  music_->Play();
  device_->SetTime(12);
  music_->SetMute(true);
  EXPECT_TRUE(music_->IsPlaying()) << "muted still plays";
  music_->Pause();
  device_->SetTime(20);
  music_->SetMute(false);
  EXPECT_TRUE(music_->IsPaused()) << "unmuting does not resume";
  // Played from 10 to 12, so the position is 2. The clock is at 20 by now, but the eight paused
  // seconds do not count, and muting did not move the position either.
  EXPECT_FLOAT_EQ(music_->time(), 2);
  music_->UnPause();
  // 1.5 s after the resume at 20, added to the 2 s played before the pause, gives 3.5.
  device_->SetTime(21.5);
  EXPECT_FLOAT_EQ(music_->time(), 3.5f);
  EXPECT_FALSE(music_->mute());
  // A muted source stays muted for what it plays later.
  effects_->SetMute(true);
  effects_->PlayOneShot(ding_);
  EXPECT_TRUE(device_->TakePlayLog().back().muted);
}

// A source remembers where it left each clip, by Stop or by playing another, and PlayWhereLeft
// goes on from there; Play starts afresh.
TEST_P(AudioSourceTest, EachClipGoesOnWhereTheSourceLeftIt) {
  const AudioClipPtr other = Tone("other", 60, 2);
  music_->SetLoop(true);
  struct Step {
    double at;
    const AudioClipPtr* clip;  // null: Stop
    bool whereLeft;
    float time;  // of the source just after the step
    bool logged;
  };
  const Step steps[] = {
      {10, &song_, true, 0, true},     // never left: from its start
      {14, &other, true, 0, true},     // leaves song at 4 s
      {17, nullptr, false, 0, false},  // leaves other at 3 s
      {18, &song_, true, 4, true},
      {19, &song_, true, 5, false},  // plays already: carries on
      {20, &other, true, 3, true},
      {21, &song_, false, 0, true},  // Play: from the start
      {22, &other, false, 0, true},
      {23, &song_, true, 1, true},  // left 1 s after its fresh start
  };
  for (const Step& step : steps) {
    device_->SetTime(step.at);
    device_->TakePlayLog();
    if (!step.clip) {
      music_->Stop();
    } else {
      music_->SetClip(*step.clip);
      step.whereLeft ? music_->PlayWhereLeft() : music_->Play();
      EXPECT_TRUE(music_->IsPlaying()) << "at " << step.at;
    }
    EXPECT_NEAR(music_->time(), step.time, 1e-6) << "at " << step.at;
    EXPECT_EQ(device_->TakePlayLog().size(), step.logged ? 1u : 0u) << "at " << step.at;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioSourceTest, testing::Values(Backend::Silent, Backend::Mixer),
                         [](const testing::TestParamInfo<Backend>& info) {
                           // GoogleTest puts this name at the end of the test's name, so a failure
                           // tells which device it ran on.
                           return info.param == Backend::Silent ? "Silent" : "Mixer";
                         });

TEST(SilentDeviceTest, ClipsLastTheirLengthByTheDeviceClock) {
  SilentDevice device;
  AudioSource& fx = device.CreateSource("effects");
  fx.SetClip(Tone("beep", 0.5f));
  device.SetTime(1);
  fx.Play();
  // Started at 1 with a length of 0.5, the clip ends at 1.5; the two checks stand 0.01 s to either
  // side.
  device.SetTime(1.49);
  EXPECT_TRUE(fx.IsPlaying());
  device.SetTime(1.51);
  EXPECT_FALSE(fx.IsPlaying());
  // A clip that ran out reports its full length as the position, unlike a stopped source, which
  // reports 0.
  EXPECT_FLOAT_EQ(fx.time(), 0.5f);
  // Looping: sounds on and the position wraps.
  fx.SetLoop(true);
  fx.Play();
  // The loop began at 1.51, so 1.2 s have passed: two full passes of 0.5 and 0.2 into the third.
  device.SetTime(2.71);
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_NEAR(fx.time(), 0.2f, 1e-4f);
  // Time spent paused does not count.
  fx.SetLoop(false);
  // The clock may be set back; Play takes its start from whatever the clock says now.
  device.SetTime(0);
  fx.Play();
  device.SetTime(0.4);
  fx.Pause();
  device.SetTime(5);
  fx.UnPause();
  EXPECT_TRUE(fx.IsPlaying());
  // 0.4 s were played before the pause, which leaves 0.1 s after the resume at 5: the end is at
  // 5.1.
  device.SetTime(5.11);
  EXPECT_FALSE(fx.IsPlaying());
}

TEST(SilentDeviceTest, PlayLogKeepsOnlyTheNewestRecords) {
  SilentDevice device;
  AudioSource& fx = device.CreateSource("effects");
  const AudioClipPtr clip = Tone("t", 0.01f);
  for (std::size_t i = 0; i < AudioDevice::kMaxLog + 10; ++i) {
    device.SetTime(static_cast<double>(i));
    fx.PlayOneShot(clip);
  }
  const auto log = device.TakePlayLog();
  // Only an upper bound on the size, so the log is free to drop more than one old record at a
  // time. The newest must survive: the last pass stamps kMaxLog + 9.
  ASSERT_LE(log.size(), AudioDevice::kMaxLog);
  EXPECT_DOUBLE_EQ(log.back().time, static_cast<double>(AudioDevice::kMaxLog + 9));
}

TEST(MixerDeviceTest, ASourcesControlsReachOnlyItsOwnChannels) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<MixerDevice> device = MixerDevice::Open(error);
  if (!device) GTEST_SKIP() << error;
  AudioSource& music = device->CreateSource("music");
  AudioSource& effects = device->CreateSource("effects");
  music.SetClip(Tone("song", 60, 2));
  music.SetVolume(0.5f);
  music.Play();
  effects.PlayOneShot(Tone("ding", 30), 0.5f);
  int shotChannel = -1;
  // The channels below kMaxSources belong to the sources' own clips, so a one-shot is looked for
  // above them. Mix_AllocateChannels(-1) changes nothing and returns the number of channels.
  for (int ch = AudioDevice::kMaxSources; ch < Mix_AllocateChannels(-1); ++ch) {
    if (Mix_Playing(ch)) shotChannel = ch;
  }
  ASSERT_GE(shotChannel, 0);
  // A volume of -1 only asks for the current one. A source's id is also its mixer channel. Half of
  // the 128 maximum is 64.
  EXPECT_EQ(Mix_Volume(music.id(), -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(shotChannel, -1), MIX_MAX_VOLUME / 2);

  effects.SetMute(true);
  EXPECT_EQ(Mix_Volume(shotChannel, -1), 0);
  EXPECT_EQ(Mix_Volume(music.id(), -1), MIX_MAX_VOLUME / 2);
  effects.SetMute(false);
  // Unmuting brings back the one-shot's own volume of 64, not the full 128.
  EXPECT_EQ(Mix_Volume(shotChannel, -1), MIX_MAX_VOLUME / 2);

  music.Pause();
  EXPECT_TRUE(Mix_Paused(music.id()));
  EXPECT_FALSE(Mix_Paused(shotChannel));
  music.UnPause();
  // Stop on a source ends its one-shots as well, although this one has no clip of its own.
  effects.Stop();
  EXPECT_FALSE(Mix_Playing(shotChannel));
  EXPECT_TRUE(Mix_Playing(music.id()));
}

// Polls until the background open has ended either way.
void PollUntilOpened(MixerDevice& device) {
  // The open is taken over in Poll, on the calling thread, so waiting without polling is not
  // enough. There is no time limit: the loop relies on the open ending, with success or failure.
  while (device.IsOpening()) {
    device.Poll();
    SDL_Delay(1);
  }
}

TEST(MixerDeviceTest, OpenedInTheBackgroundItStartsTheMusicAskedForMeanwhile) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<MixerDevice> device = MixerDevice::OpenInBackground();
  AudioSource& music = device->CreateSource("music");
  AudioSource& effects = device->CreateSource("effects");
  music.SetClip(Tone("song", 2, 2));
  music.SetLoop(true);
  music.Play();
  // Too short to count on hearing it after the open, so only its log record is checked.
  effects.PlayOneShot(Tone("blip", 0.05f));
  EXPECT_TRUE(music.IsPlaying());  // timed by the clock while the card opens
  PollUntilOpened(*device);
  ASSERT_FALSE(device->IsSilent());
  EXPECT_TRUE(Mix_Playing(music.id()));
  EXPECT_TRUE(music.IsPlaying());
  // One record for each request: starting the music on the opened card adds no second one.
  EXPECT_EQ(device->TakePlayLog().size(), 2u);
}

TEST(MixerDeviceTest, AClipStillRenderingStartsOnceReadyWithoutHoldingUpTheCaller) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<MixerDevice> device = MixerDevice::Open(error);
  if (!device) GTEST_SKIP() << error;
  std::promise<void> allowed;
  // A shared future can be copied, so the render function keeps its own handle on the gate.
  std::shared_future<void> gate = allowed.get_future().share();
  const int frames = AudioClip::kSampleRate;
  auto song = std::make_shared<const AudioClip>("song", 2, frames, [gate, frames] {
    gate.wait();  // the render cannot finish before the test lets it
    return std::vector<float>(static_cast<std::size_t>(frames) * 2, 0.1f);
  });
  AudioSource& music = device->CreateSource("music");
  music.SetClip(song);
  music.SetLoop(true);
  music.Play();  // returns although the clip cannot render yet
  // Polling while the render is blocked must start nothing: the mixer channel stays idle, yet the
  // source already counts as playing.
  device->Poll();
  EXPECT_FALSE(Mix_Playing(music.id()));
  EXPECT_TRUE(music.IsPlaying());
  allowed.set_value();
  while (!song->IsRendered()) SDL_Delay(1);
  // The finished render does not start the channel by itself; this Poll does.
  device->Poll();
  EXPECT_TRUE(Mix_Playing(music.id()));
  // A stop while a clip renders leaves nothing to start later.
  auto other = std::make_shared<const AudioClip>("other", 1, 10,
                                                 [] { return std::vector<float>(10, 0.0f); });
  music.SetClip(other);
  music.Play();
  music.Stop();
  while (!other->IsRendered()) SDL_Delay(1);
  // The clip is ready now, so this is the call that would start it had Stop not dropped the
  // request.
  device->Poll();
  EXPECT_FALSE(Mix_Playing(music.id()));
}

TEST(MixerDeviceTest, AFailedBackgroundOpenStaysSilentWithOneMessage) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  // Begins before the open does, so that a message printed early in the background is caught too.
  testing::internal::CaptureStderr();
  std::unique_ptr<MixerDevice> device = MixerDevice::OpenInBackground();
  AudioSource& music = device->CreateSource("music");
  music.SetClip(Tone("song", 2, 2));
  music.Play();
  PollUntilOpened(*device);
  // One more Poll after the failure, to show that the message is not repeated.
  device->Poll();
  const std::string printed = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so the working driver is put back for the tests
  // that follow.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(device->IsSilent());
  EXPECT_EQ(printed.rfind("AUDIO: ", 0), 0u) << printed;
  // The first line break is also the last character, so exactly one line was printed.
  EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
  EXPECT_TRUE(music.IsPlaying());
}

TEST(MixerLibraryTest, FindsEveryFunctionOrNamesTheFileItCannotLoad) {
  std::string error;
  const MixerLibrary* mix = LoadMixerLibrary(error);
  ASSERT_NE(mix, nullptr) << error;
  // Equal addresses mean that the Mix_ calls in these tests look at the same channels the device
  // uses.
  EXPECT_EQ(mix->Playing, &Mix_Playing);  // the library the program itself sees
  EXPECT_EQ(LoadMixerLibraryFrom("libno_such_mixer.so.0", error), nullptr);
  EXPECT_EQ(error.rfind("AUDIO: cannot load libno_such_mixer.so.0 (", 0), 0u) << error;
  // A real library without the mixer's functions.
  EXPECT_EQ(LoadMixerLibraryFrom("libm.so.6", error), nullptr);
  // The library loads, so the message names a missing function instead of a failed load.
  EXPECT_EQ(error, "AUDIO: libm.so.6 has no Mix_OpenAudio: playing silently");
}

TEST(OpenAudioDeviceTest, FallsBackToSilentWithOneMessage) {
  // Starts out filled to show that a call without a failure clears it.
  std::string error = "stale";
  EXPECT_TRUE(OpenAudioDevice(false, error)->IsSilent());
  EXPECT_EQ(error, "");
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  testing::internal::CaptureStderr();
  std::unique_ptr<AudioDevice> device = OpenAudioDevice(true, error);
  const std::string printed = testing::internal::GetCapturedStderr();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(device->IsSilent());
  EXPECT_EQ(error.rfind("AUDIO: ", 0), 0u) << error;
  // The same message goes to the caller and to stderr, once each.
  EXPECT_EQ(printed, error + "\n");
}

}  // namespace
}  // namespace engine
