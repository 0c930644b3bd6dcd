// One tone of the synthesiser: a voice at a pitch gliding from `f0` to `f1`, its key held for
// `gate` seconds and then released. The samples come out in pieces of any size, each piece
// carrying on exactly where the last stopped, so a tone can be rendered whole or a block at a
// time with the same result to the bit.
#pragma once

#include <cstdint>

#include "engine/audio/Synth.h"

namespace engine {

class ToneRenderer {
 public:
  ToneRenderer(const Voice& voice, double f0, double f1, double gate, std::uint32_t seed);

  // Frames in a tone of `voice` held for `gate` seconds, release included.
  static int FrameCount(const Voice& voice, double gate);

  // Frames in the whole tone, release included.
  int frameCount() const { return frames_; }
  // Frames rendered so far.
  int position() const { return position_; }
  bool finished() const { return position_ >= frames_; }
  // Writes the next min(count, frames left) samples to `out`; returns how many it wrote.
  int Render(float* out, int count);
  // Moves on by `count` frames as Render would, without keeping the samples.
  void Skip(int count);

 private:
  // Pitch, level and the gliding cutoff at `t` seconds.
  struct Control {
    double f, level, lpCoeff;
  };
  Control ControlAt(double t) const;
  float Next();

  Voice v_;
  double f0_, f1_, gate_, total_, sweepTime_, releaseFrom_, hpCoeff_, lpCoeff_;
  bool sweeping_, gliding_;
  int frames_;
  int position_ = 0;
  std::uint32_t noise_;
  double held_;
  double phase_ = 0;
  double lp1_ = 0, lp2_ = 0, hp_ = 0;
  Control from_{}, to_{};
};

}  // namespace engine
