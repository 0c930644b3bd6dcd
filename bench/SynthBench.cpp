// What streaming a song costs: the game's songs read a callback's block (1024 frames) at a time,
// reported as the time taken per second of song (cpu_per_song_second; 10 ms is 1 % of a core),
// against the whole loop rendered at once; the peak pass a song's preparation runs once; and the
// effects rendered whole, as the bank prepares them; and the master limiter on a second of the
// mixer's 16-bit output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/SongSource.h"
#include "engine/audio/SongStream.h"
#include "engine/audio/SoundDefinitions.h"
#include "engine/audio/Synth.h"

namespace {

const std::string kSounds = std::string(BLOCKHOP_ASSET_DIR) + "/sounds";

const engine::SongDef& Song(int index) {
  static const std::vector<engine::SongDef> songs = [] {
    std::string error;
    return engine::LoadSongDefs(kSounds + "/music.json", error);
  }();
  return songs.at(static_cast<std::size_t>(index));
}

void SetSongCounters(benchmark::State& state, double songSeconds) {
  state.counters["cpu_per_song_second"] =
      benchmark::Counter(songSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(Song(static_cast<int>(state.range(0))).name);
}

// One second of song per iteration, streamed in the audio callback's blocks.
void BM_StreamSong(benchmark::State& state) {
  const engine::SongDef& song = Song(static_cast<int>(state.range(0)));
  engine::SongStream stream(std::make_shared<const engine::SongPlan>(song), 1.0f);
  constexpr int kBlock = 1024;
  std::vector<float> block(2 * kBlock);
  for (auto _ : state) {
    for (int at = 0; at < engine::AudioClip::kSampleRate; at += kBlock) {
      stream.Read(block.data(), kBlock);
      benchmark::DoNotOptimize(block.data());
    }
  }
  SetSongCounters(state, static_cast<double>(state.iterations()) * kBlock *
                             ((engine::AudioClip::kSampleRate + kBlock - 1) / kBlock) /
                             engine::AudioClip::kSampleRate);
}
BENCHMARK(BM_StreamSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of loud 16-bit stereo output per iteration (the limiter at work most of it), in the
// mixer's 1024-frame buffers; cpu_per_second as for a song.
void BM_Limiter(benchmark::State& state) {
  constexpr int kBlock = 1024;
  constexpr int kRate = engine::AudioClip::kSampleRate;
  std::vector<std::int16_t> second(2 * static_cast<std::size_t>(kRate));
  for (std::size_t i = 0; i < second.size(); ++i) {
    second[i] = static_cast<std::int16_t>(30000 * std::sin(0.03 * static_cast<double>(i / 2)) *
                                          std::sin(0.0001 * static_cast<double>(i)));
  }
  engine::Limiter limiter(engine::LimiterSettings{.makeupGain = 2});
  std::vector<std::int16_t> block(2 * kBlock);
  for (auto _ : state) {
    for (int at = 0; at + kBlock <= kRate; at += kBlock) {
      std::copy_n(second.begin() + 2 * at, 2 * kBlock, block.begin());
      limiter.Process(block.data(), kBlock, 2);
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.counters["cpu_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (kRate / kBlock) * kBlock / kRate,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Limiter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole loop at once, as the song clips were rendered before they streamed.
void BM_RenderWholeSong(benchmark::State& state) {
  const engine::SongDef& song = Song(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::RenderSongSamples(song).data());
  SetSongCounters(state, static_cast<double>(state.iterations()) * engine::SongLoopSeconds(song));
}
BENCHMARK(BM_RenderWholeSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A song's preparation without a cached peak: the plan, the ringing tails, the peak pass.
void BM_PrepareSong(benchmark::State& state) {
  const engine::SongDef& song = Song(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::SongSource source(song, nullptr, 0);
    while (!source.PrepareStep()) {
    }
  }
  SetSongCounters(state, static_cast<double>(state.iterations()) * engine::SongLoopSeconds(song));
}
BENCHMARK(BM_PrepareSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderAllEffects(benchmark::State& state) {
  std::string error;
  const std::vector<engine::EffectDef> effects =
      engine::LoadEffectDefs(kSounds + "/effects.json", error);
  for (auto _ : state) {
    for (const engine::EffectDef& e : effects)
      benchmark::DoNotOptimize(engine::RenderEffectSamples(e).data());
  }
  state.counters["effects"] = static_cast<double>(effects.size());
}
BENCHMARK(BM_RenderAllEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
