// A finished piece of sound: interleaved float PCM at 44100 Hz, mono or stereo, with a name. Clips
// are immutable once made and shared (AudioClipPtr) between the bank, sources and devices. A clip
// may be made lazily: its length is known at once, its samples are rendered on first use. A
// streamed clip (a song) never holds its samples: players read them from a ClipStream.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/ClipStream.h"

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // Makes the samples of a lazy clip: exactly frameCount * channels interleaved values.
  using Render = std::function<std::vector<float>()>;

  // `samples` are interleaved frames of `channels` (1 or 2) values in -1..1.
  AudioClip(std::string name, int channels, std::vector<float> samples);
  // A clip of `frameCount` frames whose samples `render` makes the first time they are asked for.
  AudioClip(std::string name, int channels, int frameCount, Render render);
  // A clip of `frameCount` frames played from streams of `source`.
  AudioClip(std::string name, int channels, int frameCount, std::shared_ptr<StreamSource> source);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frameCount() const { return frameCount_; }
  // Renders a lazy clip on the first call; safe from any thread (a second caller waits for the
  // first), and on a build without threads it simply renders in place. A streamed clip renders
  // itself whole here and keeps the result: that is for tools and tests, never for playing.
  const std::vector<float>& samples() const;
  // Whether the clip can play at once: its samples exist (always for a clip made from samples),
  // or its stream source is prepared.
  bool IsRendered() const;

  bool IsStreamed() const { return source_ != nullptr; }
  // A stream from the clip's start; null for a clip that is not streamed.
  std::unique_ptr<ClipStream> OpenStream() const;
  // One bounded piece of the work before the clip can play (all of a lazy clip's rendering, a
  // step of a stream source's preparation); true once nothing is left. Prepare does it all.
  bool PrepareStep() const;
  void Prepare() const;

  // Bytes of samples held by all clips alive.
  static std::size_t LiveSampleBytes();
  // Seconds.
  float length() const { return static_cast<float>(frameCount()) / kSampleRate; }

  // Largest absolute sample and root mean square over all samples (0 for an empty clip).
  float Peak() const;
  float Rms() const;

  // A complete RIFF/WAVE file of the clip as 16-bit PCM with `outChannels` (1 or 2; mono is
  // copied to both sides, stereo is averaged down).
  std::vector<std::uint8_t> ToWav(int outChannels) const;

 private:
  std::string name_;
  int channels_;
  int frameCount_;
  mutable Render render_;  // cleared once it has run
  mutable std::once_flag rendered_;
  mutable std::vector<float> samples_;  // written once, under rendered_
  mutable std::atomic<bool> ready_ = false;
  std::shared_ptr<StreamSource> source_;
};

// A sample as 16-bit PCM: clamped to -1..1 and rounded.
std::int16_t ToPcm16(float v);

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
