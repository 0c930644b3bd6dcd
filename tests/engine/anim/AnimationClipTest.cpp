// Animation clips on their own: key interpolation with steps and eased segments, clip time at
// the end of looping and non-looping clips, event windows, and rejected bad keys and events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {
namespace {

TEST(AnimationClipTest, TrackInterpolatesBetweenKeysWithStepsAndEasedSegments) {
  AnimationClip clip("c", 3);
  // Added out of order: the clip keeps keys in time order, equal times in the order added.
  clip.AddKey("", AnimProperty::PositionX, 1.5f, 12)
      .AddKey("", AnimProperty::PositionX, 0.5f, 2)
      .AddKey("", AnimProperty::PositionX, 1.5f, 30, Ease::InQuad)
      .AddKey("", AnimProperty::PositionX, 2.5f, 50);
  const AnimationTrack* track = clip.FindTrack("", AnimProperty::PositionX);
  ASSERT_NE(track, nullptr);
  const struct {
    float time;
    float expected;
  } table[] = {
      {0.0f, 2},               // before the first key
      {0.5f, 2},  {1.0f, 7},   // linear
      {1.5f, 30},              // the step: the later key of the pair wins
      {2.0f, 35},              // InQuad halfway: 30 + 20 * 0.25
      {2.5f, 50}, {9.0f, 50},  // held after the last key
  };
  for (const auto& row : table) {
    EXPECT_NEAR(track->Evaluate(row.time), row.expected, 1e-4f) << "at " << row.time;
  }
  EXPECT_EQ(clip.FindTrack("", AnimProperty::PositionY), nullptr);
  EXPECT_EQ(clip.FindTrack("Body", AnimProperty::PositionX), nullptr);
}

TEST(AnimationClipTest, ClipTimeWrapsWhenLoopingAndHoldsAtTheEndOtherwise) {
  const struct {
    bool loop;
    double played;
    float expected;
  } table[] = {
      {false, 0.5, 0.5f}, {false, 2.0, 2.0f}, {false, 3.5, 2.0f},
      {true, 0.5, 0.5f},  {true, 2.5, 0.5f},  {true, 7.0, 1.0f},
  };
  for (const auto& row : table) {
    AnimationClip clip("c", 2, row.loop);
    EXPECT_NEAR(clip.TimeAt(row.played), row.expected, 1e-5f)
        << (row.loop ? "loop " : "clamp ") << row.played;
  }
}

std::vector<std::string> Names(const std::vector<const ClipEvent*>& events) {
  std::vector<std::string> out;
  for (const auto* e : events) out.push_back(e->name);
  return out;
}

TEST(AnimationClipTest, EventWindowsCountEachPassAndTheStartOnlyWhenAsked) {
  AnimationClip clip("c", 1, true);
  clip.AddEvent(0.5f, "Mid").AddEvent(0, "Begin");
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(clip.EventsBetween(0, 0.4, true)), V{"Begin"});
  EXPECT_EQ(Names(clip.EventsBetween(0, 0.4, false)), V{});
  EXPECT_EQ(Names(clip.EventsBetween(0.4, 0.5, false)), V{"Mid"});
  EXPECT_EQ(Names(clip.EventsBetween(0.5, 0.6, false)), V{});  // fired by the window before
  EXPECT_EQ(Names(clip.EventsBetween(0.6, 2.7, false)), (V{"Begin", "Mid", "Begin", "Mid"}));

  clip.SetLoop(false);
  EXPECT_EQ(Names(clip.EventsBetween(0.6, 9, false)), V{});  // no second pass
}

TEST(AnimationClipTest, BadLengthKeysAndEventsAreReportedAndLeftOut) {
  testing::internal::CaptureStderr();
  AnimationClip clip("Hop", -1);
  clip.AddKey("", AnimProperty::ScaleX, NAN, 1)
      .AddKey("", AnimProperty::ScaleX, -0.5f, 1)
      .AddKey("", AnimProperty::ScaleX, 0, INFINITY)
      .AddEvent(0.5f, "Anim_Late");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(clip.length(), 0.0f);
  const AnimationTrack* track = clip.FindTrack("", AnimProperty::ScaleX);
  EXPECT_TRUE(track == nullptr || track->keys.empty());
  EXPECT_TRUE(clip.events().empty());
  EXPECT_NE(err.find("ANIM: clip 'Hop': length -1"), std::string::npos) << err;
  EXPECT_NE(err.find("event 'Anim_Late'"), std::string::npos) << err;
  size_t lines = 0;
  for (char c : err) lines += c == '\n';
  EXPECT_EQ(lines, 5u) << err;
}

}  // namespace
}  // namespace engine
