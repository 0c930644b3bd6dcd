// Handovers in the stream mixer's slot: a crossfade has the old stream fall as the new one rises,
// at equal power, over exactly its length (none cuts); a clip asked for again where it was left
// goes on from the frame its fade-out ended on, and one that plays already carries on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/StreamMixer.h"

namespace engine {
namespace {

// A streamed stereo clip whose frame `f` of the loop is value(f) on each channel it sounds on.
class TestSource : public StreamSource {
 public:
  TestSource(int frames, std::function<float(int)> value, bool left, bool right)
      : frames_(frames), value_(std::move(value)), left_(left), right_(right) {}
  bool PrepareStep() override { return true; }
  bool IsPrepared() const override { return true; }
  std::unique_ptr<ClipStream> Open() override { return std::make_unique<Stream>(*this); }

 private:
  struct Stream : ClipStream {
    explicit Stream(const TestSource& s) : source(s) {}
    void Read(float* out, int frames) override {
      for (int i = 0; i < frames; ++i, at = (at + 1) % source.frames_) {
        const float v = source.value_(at);
        out[2 * i] = source.left_ ? v : 0;
        out[2 * i + 1] = source.right_ ? v : 0;
      }
    }
    const TestSource& source;
    int at = 0;
  };
  int frames_;
  std::function<float(int)> value_;
  bool left_, right_;
};

constexpr int kFrames = 100000;
constexpr float kLevel = 0.5f;

AudioClipPtr Clip(const char* name, std::function<float(int)> value, bool left, bool right) {
  return std::make_shared<const AudioClip>(
      name, 2, kFrames, std::make_shared<TestSource>(kFrames, std::move(value), left, right));
}

// The value of a ramp clip at its frame f, and the frame a 16-bit sample of it came from.
float Ramp(int f) {
  return 0.9f * static_cast<float>(f % 20000) / 20000;
}

class StreamHandoverTest : public testing::Test {
 protected:
  StreamHandoverTest() { Reset(); }

  // The next `frames` stereo frames the mixer adds to silence, in its usual 1024-frame buffers.
  std::vector<std::int16_t> Mix(int frames) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 0);
    for (int at = 0; at < frames; at += 1024) {
      const int n = std::min(1024, frames - at);
      mixer_->Mix(reinterpret_cast<std::uint8_t*>(out.data() + 2 * at), n * 4);
    }
    return out;
  }
  // A mixer with nothing played yet.
  void Reset() {
    mixer_ = std::make_unique<StreamMixer>();
    mixer_->SetOutput(AudioClip::kSampleRate, AUDIO_S16SYS, 2);
  }

  std::unique_ptr<StreamMixer> mixer_;
  // One sounds on the left, the other on the right, so each channel shows one stream's gain.
  AudioClipPtr left_ = Clip(
      "left", [](int) { return kLevel; }, true, false);
  AudioClipPtr right_ = Clip(
      "right", [](int) { return kLevel; }, false, true);
  AudioClipPtr ramp_ = Clip("ramp", Ramp, true, true);
};

TEST_F(StreamHandoverTest, ACrossfadeIsEqualPowerOverExactlyItsLength) {
  const float full = ToPcm16(kLevel);
  for (const int fade : {0, 1, 441, 26460}) {
    mixer_->Start(0, left_, {.loop = true});
    Mix(3000);
    mixer_->Start(0, right_, {.loop = true, .fadeFrames = fade});
    const std::vector<std::int16_t> out = Mix(fade + 2000);
    for (int f = 0; f < fade + 2000; ++f) {
      const float l = out[2 * f] / full, r = out[2 * f + 1] / full;
      if (f >= fade) {
        ASSERT_EQ(out[2 * f], 0) << "fade " << fade << ", frame " << f << ": the old one is over";
        ASSERT_EQ(out[2 * f + 1], full) << "fade " << fade << ", frame " << f;
        continue;
      }
      ASSERT_NEAR(l * l + r * r, 1.0f, 0.001f) << "fade " << fade << ", frame " << f;
      if (f > 0) {
        ASSERT_LE(out[2 * f], out[2 * f - 2]) << "fade " << fade << ", frame " << f;
        ASSERT_GE(out[2 * f + 1], out[2 * f - 1]) << "fade " << fade << ", frame " << f;
      }
    }
    if (fade > 2) {
      EXPECT_NEAR(out[2 * (fade / 2)] / full, std::sqrt(0.5f), 0.01f) << "the middle of " << fade;
      EXPECT_GT(out[2 * (fade - fade / 50 - 1)], 0) << "fade " << fade << " ended early";
    }
    mixer_->Stop(0);
  }
}

TEST_F(StreamHandoverTest, AClipAskedForAgainGoesOnWhereItsFadeOutEnded) {
  constexpr int kFade = 4410;
  struct Case {
    const char* name;
    bool whereLeft;
    int resumesAt;  // the ramp's frame once it plays steadily again
  };
  const Case cases[] = {{"where left", true, 3000 + kFade + kFade},
                        {"from the start", false, kFade}};
  for (const Case& c : cases) {
    Reset();
    mixer_->Start(0, ramp_, {.loop = true, .whereLeft = true});
    Mix(3000);
    mixer_->Start(0, left_, {.loop = true, .fadeFrames = kFade, .whereLeft = true});
    Mix(kFade + 5000);
    EXPECT_EQ(mixer_->PlaceOf(0, *ramp_), 3000 + kFade) << c.name << ": parked once faded out";
    mixer_->Start(0, ramp_, {.loop = true, .fadeFrames = kFade, .whereLeft = c.whereLeft});
    Mix(kFade);
    const std::vector<std::int16_t> steady = Mix(500);
    for (int f = 0; f < 500; ++f) {
      ASSERT_EQ(steady[2 * f + 1], ToPcm16(Ramp(c.resumesAt + f))) << c.name << ", frame " << f;
    }
    // Asked for while it plays, it carries on without a new fade.
    mixer_->Start(0, ramp_, {.loop = true, .fadeFrames = kFade, .whereLeft = true});
    EXPECT_EQ(Mix(1)[1], ToPcm16(Ramp(c.resumesAt + 500))) << c.name;
    EXPECT_TRUE(mixer_->IsPlaying(0));
  }
}

TEST_F(StreamHandoverTest, APausedOrFinishedSlotHandsOverAtOnceAndStopFadesOut) {
  mixer_->Start(0, left_, {.loop = false});
  Mix(kFrames + 10);
  EXPECT_FALSE(mixer_->IsPlaying(0)) << "a clip that does not loop ends";
  mixer_->Start(0, right_, {.loop = true, .fadeFrames = 441});
  EXPECT_EQ(Mix(1)[1], ToPcm16(kLevel)) << "nothing sounds any more: no fade in";

  mixer_->Start(0, left_, {.loop = true});
  mixer_->SetPaused(0, true);
  mixer_->Start(0, right_, {.loop = true, .fadeFrames = 441});
  std::vector<std::int16_t> out = Mix(10);
  EXPECT_EQ(out[0], 0) << "the paused stream parked";
  EXPECT_EQ(out[1], ToPcm16(kLevel)) << "a start unpauses, at full level over silence";
  mixer_->Stop(0, 441);
  EXPECT_FALSE(mixer_->IsPlaying(0));
  out = Mix(1000);
  EXPECT_GT(out[1], 0);
  EXPECT_LT(out[1], ToPcm16(kLevel));
  EXPECT_EQ(out[2 * 441 + 1], 0);
}

}  // namespace
}  // namespace engine
