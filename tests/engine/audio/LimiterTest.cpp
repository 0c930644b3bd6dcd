// The master limiter on sample buffers: loud peaks come out under the ceiling, quiet sound passes
// unchanged, the gain moves without jumps and carries across buffers, and recovers after a peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/audio/Limiter.h"

namespace engine {
namespace {

constexpr int kRate = 44100;
const float kCeiling = std::pow(10.0f, -1 / 20.0f);

// Stereo frames of a sine of `amplitude` on both channels.
std::vector<float> Sine(float freq, float amplitude, float seconds) {
  std::vector<float> out;
  const int frames = static_cast<int>(seconds * kRate);
  for (int i = 0; i < frames; ++i) {
    const float s =
        amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * freq * i / kRate));
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

float Peak(const std::vector<float>& s, std::size_t from = 0) {
  float p = 0;
  for (std::size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

// The largest change from one frame to the next on channel 0.
float MaxStep(const std::vector<float>& s) {
  float step = 0;
  for (std::size_t i = 2; i < s.size(); i += 2) step = std::max(step, std::fabs(s[i] - s[i - 2]));
  return step;
}

struct LoudCase {
  const char* name;
  std::vector<float> signal;
};
TEST(LimiterTest, LoudSignalsComeOutUnderTheCeiling) {
  std::vector<float> stacked = Sine(220, 0.7f, 0.3f);
  const std::vector<float> chirp = Sine(1320, 0.7f, 0.3f);
  const std::vector<float> coin = Sine(2640, 0.7f, 0.3f);
  for (std::size_t i = 0; i < stacked.size(); ++i) stacked[i] += chirp[i] + coin[i];
  std::vector<float> square;
  for (int i = 0; i < kRate / 4; ++i) square.insert(square.end(), 2, (i / 50) % 2 ? 1.5f : -1.5f);
  std::vector<float> click(2000, 0.0f);
  click[1000] = click[1001] = 4;
  const LoudCase cases[] = {{"sine at +6 dB", Sine(440, 2, 0.3f)},
                            {"three effects at once", stacked},
                            {"square over full scale", square},
                            {"single click", click}};
  for (const LoudCase& c : cases) {
    Limiter limiter;
    std::vector<float> s = c.signal;
    limiter.Process(s.data(), s.size() / 2, 2);
    EXPECT_LT(Peak(s), kCeiling) << c.name;
    EXPECT_GT(Peak(s), 0.5f) << c.name << ": squashed far more than needed";
  }
}

// Onsets with no lead-in, each followed by a second of quiet sine: the gain has fallen by the
// time the onset comes out, so nothing passes the threshold (the soft clip is never needed),
// and afterwards the quiet part comes back at its own level.
struct OnsetCase {
  const char* name;
  std::vector<float> onset;
};
std::vector<OnsetCase> SharpOnsets() {
  const int frames = kRate / 5;
  std::vector<float> impulse(2 * static_cast<std::size_t>(frames), 0.0f);
  impulse[2000] = impulse[2001] = 4;
  std::vector<float> train(impulse.size(), 0.0f);
  for (std::size_t f = 1000; f < train.size() / 2; f += 37) train[2 * f] = train[2 * f + 1] = -2.5f;
  std::vector<float> oneSide(impulse.size(), 0.0f);
  oneSide[2001] = 3;
  std::vector<float> square(impulse.size(), 0.0f);
  for (int f = 1500; f < frames; ++f)
    square[2 * f] = square[2 * f + 1] = (f / 50) % 2 ? 1.5f : -1.5f;
  // Three effects starting in one frame over the music, as at a perfect landing.
  std::vector<float> clips = Sine(110, 0.4f, 0.2f);
  for (int f = 3000; f < frames; ++f) {
    const float decay = std::exp(-(f - 3000) / 4000.0f);
    for (const float freq : {523.0f, 1318.0f, 2637.0f}) {
      const float s =
          0.7f * decay * static_cast<float>(std::sin(2 * std::numbers::pi * freq * f / kRate));
      clips[2 * f] += s;
      clips[2 * f + 1] += s;
    }
  }
  return {{"impulse at +12 dB", impulse},
          {"train of impulses", train},
          {"impulse on one channel", oneSide},
          {"step into a square over full scale", square},
          {"sum of clips starting together", clips}};
}

TEST(LimiterTest, SharpOnsetsStayUnderTheThresholdAndTheGainRecovers) {
  const float threshold = std::pow(10.0f, -3 / 20.0f);
  for (const OnsetCase& c : SharpOnsets()) {
    std::vector<float> s = c.onset;
    const std::size_t tailStart = s.size();
    const std::vector<float> tail = Sine(300, 0.2f, 1.0f);
    s.insert(s.end(), tail.begin(), tail.end());
    Limiter limiter;
    for (std::size_t f = 0; f < s.size() / 2; f += 512)
      limiter.Process(s.data() + 2 * f, std::min<std::size_t>(512, s.size() / 2 - f), 2);
    const std::vector<float> loud(s.begin(), s.begin() + static_cast<long>(tailStart) + 200);
    EXPECT_LE(Peak(loud), threshold * 1.0001f) << c.name;
    EXPECT_GT(Peak(loud), 0.6f) << c.name << ": squashed far more than needed";
    EXPECT_NEAR(Peak(s, s.size() - static_cast<std::size_t>(0.3 * kRate) * 2), 0.2f, 0.002f)
        << c.name << ": the gain has not recovered";
    EXPECT_NEAR(limiter.gain(), 1.0f, 0.005f) << c.name;
  }
}

TEST(LimiterTest, SixteenBitStepIntoSaturationNeverReachesTheCeiling) {
  // Silence, then the mixer's saturated sum at once, lifted by the game's make-up gain.
  const LimiterSettings settings{.ceilingDb = -1.2f, .makeupGain = 2.1f};
  const int ceiling = static_cast<int>(std::lround(std::pow(10.0f, -1.2f / 20) * 32767));
  std::vector<std::int16_t> s(2 * 4000, 0);
  for (int i = 0; i < kRate / 4; ++i) s.insert(s.end(), 2, (i / 7) % 2 ? 32767 : -32768);
  Limiter limiter(settings);
  limiter.Process(s.data(), s.size() / 2, 2);
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LT(peak, ceiling);
  EXPECT_GT(peak, 20000);
}

TEST(LimiterTest, QuietSignalsPassUnchangedButForTheLookAheadDelay) {
  for (float amplitude : {0.05f, 0.25f, 0.6f}) {
    Limiter limiter;
    const std::vector<float> in = Sine(440, amplitude, 0.2f);
    std::vector<float> out = in;
    limiter.Process(out.data(), out.size() / 2, 2);
    const auto delay = static_cast<std::size_t>(limiter.latencyFrames()) * 2;
    ASSERT_EQ(delay, 2u * 88) << "2 ms at 44100 Hz";
    EXPECT_EQ(Peak(std::vector<float>(out.begin(), out.begin() + delay)), 0.0f);
    float diff = 0;
    for (std::size_t i = delay; i < in.size(); ++i)
      diff = std::max(diff, std::fabs(out[i] - in[i - delay]));
    EXPECT_LT(diff, 1e-5f) << "amplitude " << amplitude;
  }
}

TEST(LimiterTest, SoftClipIsSmoothMonotonicAndBounded) {
  Limiter limiter;
  float previous = limiter.SoftClip(0);
  for (int i = 1; i <= 40000; ++i) {
    const float x = i * 0.0001f;
    const float y = limiter.SoftClip(x);
    EXPECT_GE(y, previous) << x;
    EXPECT_LE(y - previous, 0.0001f + 1e-6f) << x << ": slope above 1";
    EXPECT_LT(y, kCeiling) << x;
    EXPECT_EQ(limiter.SoftClip(-x), -y) << x;
    previous = y;
  }
}

TEST(LimiterTest, SuddenPeakLeavesNoJumps) {
  // Quiet, then five times louder at once: the gain must fall without adding a step to the
  // output, and once it has fallen the sine moves no faster than one at the ceiling.
  std::vector<float> in = Sine(440, 0.3f, 0.2f);
  const std::vector<float> loud = Sine(440, 1.6f, 0.2f);
  in.insert(in.end(), loud.begin(), loud.end());
  std::vector<float> out = in;
  Limiter limiter;
  limiter.Process(out.data(), out.size() / 2, 2);
  EXPECT_LT(Peak(out), kCeiling);
  EXPECT_LE(MaxStep(out), MaxStep(in) * 1.001f);
  const std::vector<float> settled(
      out.begin() + static_cast<long>(in.size() / 2 + 0.02 * kRate * 2), out.end());
  const float ceilingSineStep = static_cast<float>(2 * std::numbers::pi * 440 / kRate) * kCeiling;
  EXPECT_LE(MaxStep(settled), ceilingSineStep * 1.05f);
}

TEST(LimiterTest, GainCarriesAcrossBuffersAndRecovers) {
  std::vector<float> whole = Sine(300, 1.5f, 0.1f);
  const std::vector<float> quiet = Sine(300, 0.2f, 1.5f);
  whole.insert(whole.end(), quiet.begin(), quiet.end());
  std::vector<float> chunked = whole;
  Limiter a, b;
  a.Process(whole.data(), whole.size() / 2, 2);
  for (std::size_t f = 0; f < chunked.size() / 2; f += 17) {
    b.Process(chunked.data() + f * 2, std::min<std::size_t>(17, chunked.size() / 2 - f), 2);
  }
  EXPECT_EQ(whole, chunked);
  // A second after the burst the quiet part is back at its own level.
  const std::size_t late = whole.size() - static_cast<std::size_t>(0.3 * kRate) * 2;
  EXPECT_NEAR(Peak(whole, late), 0.2f, 0.005f);
  EXPECT_NEAR(a.gain(), 1.0f, 0.01f);
}

TEST(LimiterTest, SixteenBitOutputStaysUnderTheCeiling) {
  // What the mixer hands over when its sum saturates: full-scale flat tops.
  std::vector<std::int16_t> s;
  for (int i = 0; i < kRate / 4; ++i) {
    const auto v = static_cast<std::int16_t>((i / 40) % 2 ? 32767 : -32768);
    s.push_back(v);
    s.push_back(v);
  }
  Limiter limiter;
  limiter.Process(s.data(), s.size() / 2, 2);
  int peak = 0;
  for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LT(peak, static_cast<int>(kCeiling * 32767) + 1);
  EXPECT_GT(peak, 16000);
}

TEST(LimiterTest, MakeupGainLiftsQuietSound) {
  Limiter limiter(LimiterSettings{.makeupGain = 2});
  std::vector<float> s = Sine(440, 0.1f, 0.1f);
  limiter.Process(s.data(), s.size() / 2, 2);
  EXPECT_NEAR(Peak(s), 0.2f, 0.001f);
}

}  // namespace
}  // namespace engine
