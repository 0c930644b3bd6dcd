// AudioClip: level measurement and the in-memory WAV form the mixer loads.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::int16_t ToPcm16(float v) {
  const float c = std::clamp(v, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(c * 32767.0f));
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  assert(channels_ == 1 || channels_ == 2);
  samples_.resize(samples_.size() - samples_.size() % channels_);
}

float AudioClip::Peak() const {
  float peak = 0;
  for (float s : samples_) peak = std::max(peak, std::fabs(s));
  return peak;
}

float AudioClip::Rms() const {
  if (samples_.empty()) return 0;
  double sum = 0;
  for (float s : samples_) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / samples_.size()));
}

std::vector<std::uint8_t> AudioClip::ToWav(int outChannels) const {
  assert(outChannels == 1 || outChannels == 2);
  const std::uint32_t frames = static_cast<std::uint32_t>(frameCount());
  const std::uint32_t dataBytes = frames * outChannels * 2;
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // integer PCM
  PutU16(out, static_cast<std::uint16_t>(outChannels));
  PutU32(out, kSampleRate);
  PutU32(out, kSampleRate * outChannels * 2);
  PutU16(out, static_cast<std::uint16_t>(outChannels * 2));
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const float left = samples_[f * channels_];
    const float right = channels_ == 2 ? samples_[f * channels_ + 1] : left;
    if (outChannels == 1) {
      PutU16(out, static_cast<std::uint16_t>(ToPcm16(0.5f * (left + right))));
    } else {
      PutU16(out, static_cast<std::uint16_t>(ToPcm16(left)));
      PutU16(out, static_cast<std::uint16_t>(ToPcm16(right)));
    }
  }
  return out;
}

}  // namespace engine
