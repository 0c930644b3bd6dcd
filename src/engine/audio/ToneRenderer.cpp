// ToneRenderer: band-limited oscillators, the envelope and the filters, one sample at a time.
#include "engine/audio/ToneRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/SynthCounter.h"

namespace engine {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Pitch, level and the gliding cutoff change slowly: they are worked out every kControlFrames
// frames and followed in straight lines between, which keeps the exp/pow/sin calls off the
// per-sample path (a minute of chords is millions of samples).
constexpr int kControlFrames = 16;

// Shape of decays and releases: 1 at x = 0 falling to exactly 0 at x = 1, fast at first.
double Fall(double x) {
  static const double kTail = std::exp(-4.0);
  if (x >= 1) return 0;
  return (std::exp(-4.0 * x) - kTail) / (1 - kTail);
}

double EnvelopeWhileHeld(const Envelope& e, double t) {
  if (t < e.attack) {
    const double x = t / e.attack;
    return x * x * (3 - 2 * x);  // smooth start, no click
  }
  t -= e.attack;
  if (t < e.decay) return e.sustain + (1 - e.sustain) * Fall(t / e.decay);
  return e.sustain;
}

// Cancels the step of a saw or square edge at phase 0 (PolyBLEP).
double Blep(double p, double dt) {
  if (p < dt) {
    p /= dt;
    return p + p - p * p - 1;
  }
  if (p > 1 - dt) {
    p = (p - 1) / dt;
    return p * p + p + p + 1;
  }
  return 0;
}

double NextNoise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

double LowpassCoeff(double cutoff) {
  return 1 - std::exp(-kTwoPi * cutoff / kRate);
}

}  // namespace

ToneRenderer::ToneRenderer(const Voice& voice, double f0, double f1, double gate,
                           std::uint32_t seed)
    : v_(voice),
      f0_(f0),
      f1_(f1),
      gate_(gate),
      total_(gate + voice.envelope.release),
      sweepTime_(voice.sweepTime > 0 ? voice.sweepTime : total_),
      releaseFrom_(EnvelopeWhileHeld(voice.envelope, gate)),
      hpCoeff_(voice.highpass > 0 ? LowpassCoeff(voice.highpass) : 0),
      lpCoeff_(voice.lowpass > 0 ? LowpassCoeff(voice.lowpass) : 1),
      sweeping_(f1 > 0 && f1 != f0),
      gliding_(voice.lowpass > 0 && voice.lowpassEnd > 0 && voice.lowpassEnd != voice.lowpass),
      frames_(FrameCount(voice, gate)),
      noise_(seed * 2654435761u + 12345u),
      held_(NextNoise(noise_)) {
  from_ = to_ = ControlAt(0);
}

int ToneRenderer::FrameCount(const Voice& voice, double gate) {
  const double total = gate + voice.envelope.release;
  return std::max(static_cast<int>(std::ceil(total * kRate)), 0);
}

ToneRenderer::Control ToneRenderer::ControlAt(double t) const {
  Control c{f0_, 0, lpCoeff_};
  if (sweeping_) {
    const double u = std::min(t / sweepTime_, 1.0);
    c.f = v_.sweep == Sweep::Exponential ? f0_ * std::pow(f1_ / f0_, u) : f0_ + (f1_ - f0_) * u;
  }
  if (v_.vibratoDepth > 0 && v_.vibratoRate > 0) {
    c.f *= std::exp2(v_.vibratoDepth / 12.0 * std::sin(kTwoPi * v_.vibratoRate * t));
  }
  const Envelope& env = v_.envelope;
  c.level = t < gate_ ? EnvelopeWhileHeld(env, t)
                      : releaseFrom_ * Fall((t - gate_) / std::max<double>(env.release, 1e-6));
  if (gliding_) {
    const double cutoff =
        v_.lowpass * std::pow(v_.lowpassEnd / v_.lowpass, std::min(t / total_, 1.0));
    c.lpCoeff = LowpassCoeff(cutoff);
  }
  return c;
}

float ToneRenderer::Next() {
  const int i = position_++;
  const int step = i % kControlFrames;
  if (step == 0) {
    if (i != 0) from_ = to_;
    to_ = ControlAt((i + kControlFrames) / kRate);
  }
  const double w = static_cast<double>(step) / kControlFrames;
  const double f = from_.f + (to_.f - from_.f) * w;
  const double level = from_.level + (to_.level - from_.level) * w;
  const double lpCoeff = from_.lpCoeff + (to_.lpCoeff - from_.lpCoeff) * w;
  const double dt = std::min(f / kRate, 1.0);
  double s = 0;
  switch (v_.wave) {
    case Wave::Sine:
      s = std::sin(kTwoPi * phase_);
      break;
    case Wave::Triangle:
      s = 1 - 4 * std::fabs(phase_ - 0.5);
      break;
    case Wave::Saw:
      s = 2 * phase_ - 1 - Blep(phase_, dt);
      break;
    case Wave::Square: {
      const double duty = v_.duty;
      s = phase_ < duty ? 1 : -1;
      s += Blep(phase_, dt) - Blep(std::fmod(phase_ + 1 - duty, 1.0), dt);
      s -= 2 * duty - 1;  // keep it centred for narrow duties
      break;
    }
    case Wave::Noise:
      s = held_;
      break;
  }
  phase_ += dt;
  if (phase_ >= 1) {
    phase_ -= std::floor(phase_);
    if (v_.wave == Wave::Noise) held_ = NextNoise(noise_);
  }
  if (v_.wave == Wave::Noise && (f <= 0 || f >= kRate)) held_ = NextNoise(noise_);

  if (v_.lowpass > 0) {
    lp1_ += lpCoeff * (s - lp1_);
    lp2_ += lpCoeff * (lp1_ - lp2_);
    s = lp2_;
  }
  if (hpCoeff_ > 0) {
    hp_ += hpCoeff_ * (s - hp_);
    s -= hp_;
  }
  return static_cast<float>(s * level * v_.volume);
}

int ToneRenderer::Render(float* out, int count) {
  const int n = std::clamp(frames_ - position_, 0, std::max(count, 0));
  if (n > 0) CountSynthesis();
  for (int k = 0; k < n; ++k) out[k] = Next();
  return n;
}

void ToneRenderer::Skip(int count) {
  const int n = std::clamp(frames_ - position_, 0, std::max(count, 0));
  if (n > 0) CountSynthesis();
  for (int k = 0; k < n; ++k) Next();
}

}  // namespace engine
