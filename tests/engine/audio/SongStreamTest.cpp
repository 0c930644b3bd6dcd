// Songs streamed a block at a time: the frames are bit for bit the whole render of the loop,
// across the loop point, for songs whose tones ring past the loop's end or outlast it; the mixer
// adds a streamed song exactly as a channel would add its 16-bit samples; and a prepared bank
// playing its songs holds no song's samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/MixerDevice.h"
#include "engine/audio/SongSource.h"
#include "engine/audio/SongStream.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/audio/StreamMixer.h"
#include "engine/audio/SynthCounter.h"

namespace engine {
namespace {

const std::string kSounds = std::string(BLOCKHOP_ASSET_DIR) + "/sounds";

Track MakeTrack(Wave wave, float release, std::vector<Note> notes) {
  Track t;
  t.voice.wave = wave;
  t.voice.envelope.release = release;
  t.notes = std::move(notes);
  return t;
}

SongDef MakeSong(std::string name, float bpm, int bars, std::vector<Track> tracks) {
  SongDef s;
  s.name = std::move(name);
  s.bpm = bpm;
  s.bars = bars;
  s.tracks = std::move(tracks);
  return s;
}

// Small songs that reach every case of the wrap: release past the loop's end, a tone longer
// than the whole loop, chords, a bend and a lowpass glide, noise, pan and a track of rests.
std::vector<SongDef> SmallSongs() {
  std::vector<SongDef> songs;
  songs.push_back(MakeSong("ringing", 240, 1,
                           {MakeTrack(Wave::Saw, 0.3f, {{{261.6f, 329.6f}, 1}, {{392}, 3}}),
                            MakeTrack(Wave::Noise, 0.1f, {{{3000}, 0.5f}, {{}, 0.25f}})}));
  SongDef longer = MakeSong("outlasting", 480, 1, {MakeTrack(Wave::Square, 0.9f, {{{220}, 4}})});
  longer.tracks[0].bend = 2;
  longer.tracks[0].pan = -0.6f;
  longer.tracks[0].voice.lowpass = 2000;
  longer.tracks[0].voice.lowpassEnd = 300;
  longer.tracks.push_back(MakeTrack(Wave::Sine, 0.05f, {{{}, 1}}));
  songs.push_back(longer);
  songs.push_back(MakeSong("quiet", 120, 1, {MakeTrack(Wave::Sine, 0.1f, {{{}, 2}})}));
  return songs;
}

std::vector<SongDef> GameSongs() {
  std::string error;
  std::vector<SongDef> songs = LoadSongDefs(kSounds + "/music.json", error);
  EXPECT_EQ(error, "");
  return songs;
}

// `loops` loops of the song's clip read in blocks of the given sizes, round and round.
std::vector<float> Streamed(const AudioClip& clip, const std::vector<int>& blocks, int loops) {
  const int total = clip.frameCount() * loops;
  std::vector<float> out(2 * static_cast<std::size_t>(total));
  const std::unique_ptr<ClipStream> stream = clip.OpenStream();
  for (int at = 0, b = 0; at < total; ++b) {
    const int n = std::min(blocks[b % blocks.size()], total - at);
    stream->Read(out.data() + 2 * static_cast<std::ptrdiff_t>(at), n);
    at += n;
  }
  return out;
}

// The first sample of `streamed` whose bits differ from the loop `whole` repeated, or -1.
std::ptrdiff_t FirstDifference(const std::vector<float>& streamed,
                               const std::vector<float>& whole) {
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    if (std::memcmp(&streamed[i], &whole[i % whole.size()], sizeof(float)) != 0)
      return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

AudioClipPtr StreamedClip(const SongDef& song) {
  return std::make_shared<const AudioClip>(song.name, 2, SongFrameCount(song),
                                           std::make_shared<SongSource>(song, nullptr, 0));
}

TEST(SongStreamTest, SmallSongsStreamBitForBitAsTheWholeRenderInAnyBlockSizes) {
  const std::vector<std::vector<int>> blockings = {
      {1}, {7, 1000, 333}, {SongStream::kBlockFrames + 1, 4095}, {44101}};
  for (const SongDef& song : SmallSongs()) {
    const std::vector<float> whole = RenderSongSamples(song);
    const AudioClipPtr clip = StreamedClip(song);
    for (const std::vector<int>& blocks : blockings) {
      EXPECT_EQ(FirstDifference(Streamed(*clip, blocks, 3), whole), -1)
          << song.name << " in blocks from " << blocks[0];
    }
  }
}

TEST(SongStreamTest, TheGamesSongsStreamBitForBitAcrossTheirLoopPoint) {
  for (const SongDef& song : GameSongs()) {
    const std::vector<float> whole = RenderSongSamples(song);
    const AudioClipPtr clip = StreamedClip(song);
    // Odd block sizes, so reads straddle the loop point and the tone starts.
    EXPECT_EQ(FirstDifference(Streamed(*clip, {1023, 7, 4096, 333}, 2), whole), -1) << song.name;
  }
}

TEST(SongStreamTest, ACopyGoesOnFromWhereTheOriginalWas) {
  const SongDef song = SmallSongs()[0];
  const std::vector<float> whole = RenderSongSamples(song);
  SongStream stream(std::make_shared<const SongPlan>(song), 1.0f);
  std::vector<float> skipped(2 * 5000);
  stream.Read(skipped.data(), 5000);
  SongStream copy(stream);
  std::vector<float> a(2 * 3000), b(2 * 3000);
  stream.Read(a.data(), 3000);
  copy.Read(b.data(), 3000);
  EXPECT_EQ(a, b);
  EXPECT_EQ(copy.position(), 8000);
}

// A stereo device format the stream mixer plays directly, and a mono one it converts.
TEST(StreamMixerTest, AddsTheSongAsAChannelOfItsSixteenBitSamplesWould) {
  const SongDef song = SmallSongs()[0];
  const std::vector<float> whole = RenderSongSamples(song);
  const AudioClipPtr clip = StreamedClip(song);
  const int frames = clip->frameCount();
  StreamMixer mixer;
  mixer.SetOutput(AudioClip::kSampleRate, AUDIO_S16SYS, 2);
  constexpr int kVolume = 77;
  mixer.Start(0, clip, {.loop = true, .volume = kVolume});
  // Two loops and a bit, in the callback's usual 1024-frame buffers.
  const int total = 2 * frames + 3000;
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(total), 0);
  std::vector<std::int16_t> expected(out.size(), 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::int16_t pcm = ToPcm16(whole[i % whole.size()]);
    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(&expected[i]), reinterpret_cast<const Uint8*>(&pcm),
                       AUDIO_S16SYS, 2, kVolume);
  }
  for (int at = 0; at < total; at += 1024) {
    const int n = std::min(1024, total - at);
    mixer.Mix(reinterpret_cast<std::uint8_t*>(out.data() + 2 * at), n * 4);
  }
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(mixer.IsPlaying(0));

  // Paused adds nothing and keeps its place; once over, a clip that does not loop ends.
  mixer.Start(1, clip, {.loop = false});
  mixer.Stop(0);
  mixer.SetPaused(1, true);
  std::vector<std::int16_t> silent(2048, 0);
  mixer.Mix(reinterpret_cast<std::uint8_t*>(silent.data()), 4096);
  EXPECT_EQ(silent, std::vector<std::int16_t>(2048, 0));
  mixer.SetPaused(1, false);
  std::vector<std::int16_t> once(2 * static_cast<std::size_t>(frames) + 2048, 0);
  mixer.Mix(reinterpret_cast<std::uint8_t*>(once.data()), static_cast<int>(once.size()) * 2);
  EXPECT_EQ(once[0], ToPcm16(whole[0]));
  EXPECT_EQ(once[2 * static_cast<std::size_t>(frames) - 1], ToPcm16(whole.back()));
  EXPECT_TRUE(std::all_of(once.begin() + 2 * frames, once.end(), [](auto s) { return s == 0; }));
  EXPECT_FALSE(mixer.IsPlaying(1));

  StreamMixer mono;
  mono.SetOutput(AudioClip::kSampleRate, AUDIO_S16SYS, 1);
  mono.Start(0, clip, {.loop = true});
  std::vector<std::int16_t> down(4096, 0);
  mono.Mix(reinterpret_cast<std::uint8_t*>(down.data()), 8192);
  const auto loud = std::count_if(down.begin(), down.end(), [](auto s) { return s != 0; });
  EXPECT_GT(loud, 2000) << "a converted stream plays too";
}

// What the bank's effects (the clips of effects.json) hold once rendered.
std::size_t EffectBytes(const SoundBank& bank) {
  std::string error;
  std::size_t bytes = 0;
  for (const EffectDef& effect : LoadEffectDefs(kSounds + "/effects.json", error)) {
    const AudioClip& clip = *bank.at(effect.name);
    bytes += static_cast<std::size_t>(clip.frameCount()) * clip.channels() * sizeof(float);
  }
  EXPECT_EQ(error, "");
  return bytes;
}

// The game's bank, prepared and playing its songs on the mixer: the clips hold the effects'
// samples and nothing of the songs, and what the songs are made from is rendered off this
// thread, by the mixer's.
TEST(StreamMixerTest, APreparedBankPlayingItsSongsHoldsNoSongsSamples) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<MixerDevice> device = MixerDevice::Open(error);
  if (!device) GTEST_SKIP() << error;
  const std::size_t before = AudioClip::LiveSampleBytes();
  {
    const SoundBank bank = LoadSoundBank(kSounds, error);
    ASSERT_EQ(error, "");
    PrepareSoundBank(bank);
    AudioSource& music = device->CreateSource("music");
    AudioSource& effects = device->CreateSource("effects");
    const std::uint64_t synthesised = SynthesisOnThisThread();
    for (const char* song : {"bg_mountain", "background"}) {
      music.SetClip(bank.at(song));
      music.SetLoop(true);
      music.Play();
      for (const auto& [name, clip] : bank) {
        if (!clip->IsStreamed()) effects.PlayOneShot(clip);
      }
      SDL_Delay(150);  // several of the mixer's callbacks
      device->Poll();
      EXPECT_TRUE(music.IsPlaying()) << song;
      EXPECT_LE(AudioClip::LiveSampleBytes() - before, EffectBytes(bank)) << song;
    }
    EXPECT_EQ(SynthesisOnThisThread(), synthesised);
    device.reset();  // its chunks keep their clips
  }
  EXPECT_EQ(AudioClip::LiveSampleBytes(), before);
}

}  // namespace
}  // namespace engine
