// Limiter: gain riding with one-pole attack/release smoothing, then the soft clip as a safety
// net for the first samples of a sudden peak the gain has not caught yet.
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

float FromDb(float db) {
  return std::pow(10.0f, db / 20.0f);
}

// The share of the way to the target a one-pole smoother goes per sample.
float Coefficient(float seconds, int rate) {
  if (seconds <= 0) return 1;
  return 1 - std::exp(-1.0f / (seconds * static_cast<float>(rate)));
}

}  // namespace

Limiter::Limiter(LimiterSettings s, int sampleRate)
    : threshold_(FromDb(s.thresholdDb)),
      knee_(FromDb(std::min(s.kneeDb, s.ceilingDb))),
      ceiling_(FromDb(s.ceilingDb)),
      attack_(Coefficient(s.attackSeconds, sampleRate)),
      release_(Coefficient(s.releaseSeconds, sampleRate)),
      makeup_(s.makeupGain) {}

float Limiter::SoftClip(float x) const {
  const float a = std::fabs(x);
  if (a <= knee_) return x;
  const float room = ceiling_ - knee_;
  // Slope 1 at the knee, so the bend has no corner; tanh < 1 keeps it under the ceiling. The
  // float tanh rounds to 1 far out, so the result is kept a hair under the ceiling as well.
  const float bent = room > 0 ? knee_ + room * std::tanh((a - knee_) / room) : knee_;
  const float y = std::min(bent, std::nextafter(ceiling_, 0.0f));
  return x < 0 ? -y : y;
}

void Limiter::Process(float* samples, std::size_t frames, int channels) {
  if (channels <= 0) return;
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * static_cast<std::size_t>(channels);
    float peak = 0;
    for (int c = 0; c < channels; ++c) {
      frame[c] *= makeup_;
      peak = std::max(peak, std::fabs(frame[c]));
    }
    const float target = peak > threshold_ ? threshold_ / peak : 1.0f;
    gain_ += (target - gain_) * (target < gain_ ? attack_ : release_);
    for (int c = 0; c < channels; ++c) frame[c] = SoftClip(frame[c] * gain_);
  }
}

void Limiter::Process(std::int16_t* samples, std::size_t frames, int channels) {
  if (channels <= 0) return;
  const std::size_t count = frames * static_cast<std::size_t>(channels);
  thread_local std::vector<float> buffer;
  buffer.resize(count);
  for (std::size_t i = 0; i < count; ++i) buffer[i] = samples[i] / 32768.0f;
  Process(buffer.data(), frames, channels);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767));
  }
}

}  // namespace engine
