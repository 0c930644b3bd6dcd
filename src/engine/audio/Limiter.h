// The master limiter on the mixed output: a stereo-linked gain that falls fast and recovers
// slowly when the signal goes over the threshold, followed by a soft clip that bends everything
// above a knee smoothly under the ceiling, so no sample ever reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct LimiterSettings {
  float thresholdDb = -3;  // the gain rides the peaks down to here
  float kneeDb = -2;       // the soft clip starts here
  float ceilingDb = -1;    // and never reaches this
  float attackSeconds = 0.001f;
  float releaseSeconds = 0.12f;
  float makeupGain = 1;  // applied before limiting
};

class Limiter {
 public:
  explicit Limiter(LimiterSettings settings = {}, int sampleRate = 44100);

  // Limits `frames` interleaved frames of `channels` samples in place; the gain carries over
  // from one call to the next, so a stream can be handed over in any buffer sizes.
  void Process(float* samples, std::size_t frames, int channels);
  // The same for 16-bit samples, as the mixer hands them over.
  void Process(std::int16_t* samples, std::size_t frames, int channels);

  // The soft clip alone: the identity up to the knee, then a tanh bend towards the ceiling.
  float SoftClip(float x) const;
  float gain() const { return gain_; }

 private:
  float threshold_, knee_, ceiling_, attack_, release_, makeup_;
  float gain_ = 1;
};

}  // namespace engine
