// A finished piece of sound: interleaved float PCM at 44100 Hz, mono or stereo, with a name. Clips
// are immutable once made and shared (AudioClipPtr) between the bank, sources and devices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // `samples` are interleaved frames of `channels` (1 or 2) values in -1..1.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frameCount() const { return static_cast<int>(samples_.size()) / channels_; }
  const std::vector<float>& samples() const { return samples_; }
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
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
