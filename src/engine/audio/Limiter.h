// The master limiter on the mixed output: a stereo-linked gain that looks a few milliseconds
// ahead, so it has fallen far enough by the time a peak comes out, and recovers slowly after it;
// then a soft clip that bends anything above a knee smoothly under the ceiling, as a net that
// the gain alone already keeps the sound out of. No sample ever reaches the ceiling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct LimiterSettings {
  float thresholdDb = -3;  // the gain keeps every peak at or under this
  float kneeDb = -2;       // the soft clip starts here
  float ceilingDb = -1;    // and never reaches this
  // The delay the output gets: the gain falls over this time before a peak, reaching the peak's
  // gain as the peak comes out.
  float lookaheadSeconds = 0.002f;
  float releaseSeconds = 0.12f;
  float makeupGain = 1;  // applied before limiting
};

class Limiter {
 public:
  static constexpr int kMaxChannels = 8;

  explicit Limiter(LimiterSettings settings = {}, int sampleRate = 44100);

  // Limits `frames` interleaved frames of `channels` (1..kMaxChannels) samples in place, each
  // coming out latencyFrames() later than it went in; the delayed sound and the gain carry over
  // from one call to the next, so a stream can be handed over in any buffer sizes. Never
  // allocates.
  void Process(float* samples, std::size_t frames, int channels);
  // The same for 16-bit samples, as the mixer hands them over.
  void Process(std::int16_t* samples, std::size_t frames, int channels);

  // The soft clip alone: the identity up to the knee, then a tanh bend towards the ceiling.
  float SoftClip(float x) const;
  // The gain applied to the last frame that came out.
  float gain() const { return gain_; }
  int latencyFrames() const { return delay_; }

 private:
  // The gain the frame just taken in needs, folded into the sliding minimum and the release,
  // and the gain for the frame that comes out now.
  float NextGain(float needed);

  float threshold_, knee_, ceiling_, release_, makeup_;
  int delay_;  // frames; the gain's window holds delay_ + 1 of them
  float gain_ = 1;

  // The input of the last delay_ frames, kMaxChannels samples each.
  std::vector<float> delayed_;
  std::size_t delayAt_ = 0;
  // The window's needed gains as a rising run of (frame, gain): its front is the window's least.
  struct Needed {
    std::uint64_t frame;
    float gain;
  };
  std::vector<Needed> minima_;
  std::size_t minFront_ = 0, minCount_ = 0;
  std::uint64_t frame_ = 0;
  // The released gains of the window and their sum, whose mean is the gain applied.
  float released_ = 1;
  std::vector<float> window_;
  std::size_t windowAt_ = 0;
  double windowSum_;
  std::vector<float> pcm_;  // the 16-bit form's float buffer
};

}  // namespace engine
