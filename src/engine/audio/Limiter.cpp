// Limiter: the gain each frame needs goes through a sliding minimum over the look-ahead window
// and a one-pole release, and the applied gain is the mean of the window's released gains. Every
// gain in that mean has seen the frame coming out, so the mean is no larger than that frame
// needs: the peak comes out at the threshold at most, however sudden it was, and the fall
// towards it is a straight ramp over the look-ahead time instead of a jump.
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cassert>
#include <cmath>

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

// The biggest buffer the mixer hands over at once; longer 16-bit buffers go in pieces.
constexpr std::size_t kPcmFrames = 4096;

}  // namespace

Limiter::Limiter(LimiterSettings s, int sampleRate)
    : threshold_(FromDb(s.thresholdDb)),
      knee_(FromDb(std::min(s.kneeDb, s.ceilingDb))),
      ceiling_(FromDb(s.ceilingDb)),
      release_(Coefficient(s.releaseSeconds, sampleRate)),
      makeup_(s.makeupGain),
      delay_(static_cast<int>(
          std::lround(std::max(s.lookaheadSeconds, 0.0f) * static_cast<float>(sampleRate)))),
      delayed_(static_cast<std::size_t>(delay_) * kMaxChannels, 0.0f),
      minima_(static_cast<std::size_t>(delay_) + 1),
      window_(static_cast<std::size_t>(delay_) + 1, 1.0f),
      windowSum_(static_cast<double>(delay_) + 1),
      pcm_(kPcmFrames * kMaxChannels) {}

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

float Limiter::NextGain(float needed) {
  const std::size_t size = minima_.size();
  // The window is the last `size` frames, this one included.
  if (minCount_ > 0 && minima_[minFront_].frame + size <= frame_) {
    minFront_ = (minFront_ + 1) % size;
    --minCount_;
  }
  // Gains no smaller than the new one can never be the window's least again.
  while (minCount_ > 0 && minima_[(minFront_ + minCount_ - 1) % size].gain >= needed) --minCount_;
  minima_[(minFront_ + minCount_) % size] = {frame_, needed};
  ++minCount_;
  ++frame_;
  const float least = minima_[minFront_].gain;
  released_ = least < released_ ? least : released_ + (least - released_) * release_;
  windowSum_ += static_cast<double>(released_) - window_[windowAt_];
  window_[windowAt_] = released_;
  windowAt_ = (windowAt_ + 1) % window_.size();
  return static_cast<float>(windowSum_ / static_cast<double>(window_.size()));
}

void Limiter::Process(float* samples, std::size_t frames, int channels) {
  assert(channels <= kMaxChannels);
  if (channels <= 0 || channels > kMaxChannels) return;
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * static_cast<std::size_t>(channels);
    float peak = 0;
    for (int c = 0; c < channels; ++c) {
      frame[c] *= makeup_;
      peak = std::max(peak, std::fabs(frame[c]));
    }
    gain_ = std::min(NextGain(peak > threshold_ ? threshold_ / peak : 1.0f), 1.0f);
    if (delay_ > 0) {
      // The frame goes into the delay line; the one taken in delay_ frames ago comes out.
      float* held = delayed_.data() + delayAt_ * kMaxChannels;
      for (int c = 0; c < channels; ++c) std::swap(frame[c], held[c]);
      delayAt_ = (delayAt_ + 1) % static_cast<std::size_t>(delay_);
    }
    for (int c = 0; c < channels; ++c) frame[c] = SoftClip(frame[c] * gain_);
  }
}

void Limiter::Process(std::int16_t* samples, std::size_t frames, int channels) {
  if (channels <= 0 || channels > kMaxChannels) return;
  const auto width = static_cast<std::size_t>(channels);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kPcmFrames, frames - done);
    std::int16_t* block = samples + done * width;
    for (std::size_t i = 0; i < n * width; ++i) pcm_[i] = block[i] / 32768.0f;
    Process(pcm_.data(), n, channels);
    for (std::size_t i = 0; i < n * width; ++i) {
      block[i] = static_cast<std::int16_t>(std::lround(std::clamp(pcm_[i], -1.0f, 1.0f) * 32767));
    }
    done += n;
  }
}

}  // namespace engine
