// The tween shortcuts: transform properties in world and local space, shortest-way rotations,
// delayed calls, and tweens whose object is destroyed under them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

// Checks the tween shortcuts by stepping an application a fixed number of frames and comparing
// transforms, captured values and callback counts with worked-out results. The fixture builds a
// child under a parent, so a test can tell world space from local space by moving or turning the
// parent. Frames last 1/60 s, so 30 of them are the midpoint of a one second tween and 60 its end.
// Midpoints are compared with a tolerance on linear easing, while end values are mostly compared
// exactly, because a finished tween has to land on its target. The later tests destroy the owning
// object midway and then look for late writes or calls.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweensTest : public ::testing::Test {
 protected:
  // Has to stay the first member: the references below are initialised from it in declaration
  // order and point at objects it owns.
  Application app;
  GameObject& parent = app.CreateObject("parent");
  GameObject& go = parent.CreateChild("x");
  Transform& tf = go.transform();
};

TEST_F(TweensTest, MoveIsInWorldSpaceAndLocalMoveUnderTheParent) {
  // The parent's offset of 10 separates the two spaces: world x = 12 at the end is local x = 2.
  parent.transform().SetPosition({10, 0, 0});
  Tweens::Move(tf, {12, 4, 0}, 1)->SetEase(Ease::Linear);
  app.StepFrames(30);
  ExpectNear(tf.position(), {11, 2, 0});
  app.StepFrames(30);
  EXPECT_EQ(tf.position(), (Vec3{12, 4, 0}));
  ExpectNear(tf.localPosition(), {2, 4, 0});

  Tweens::LocalMove(tf, {0, 1, 0}, 0.5f);
  app.StepFrames(30);
  EXPECT_EQ(tf.localPosition(), (Vec3{0, 1, 0}));
  ExpectNear(tf.position(), {10, 1, 0});
}

// Three tweens drive one transform at once. At frame 30 x is halfway from 1 to 5, y has already
// finished at -2, and z is halfway from 3 to 0. A tween that wrote back the whole vector would
// undo the work of the other two.
TEST_F(TweensTest, SingleAxisMovesLeaveTheOtherAxesToOtherTweens) {
  tf.SetPosition({1, 2, 3});
  Tweens::MoveX(tf, 5, 1)->SetEase(Ease::Linear);
  Tweens::MoveY(tf, -2, 0.5f)->SetEase(Ease::Linear);
  // The parent sits at the origin, so local z and world z are the same number here.
  Tweens::LocalMoveZ(tf, 0, 1)->SetEase(Ease::Linear);
  app.StepFrames(30);
  ExpectNear(tf.position(), {3, -2, 1.5f});
  app.StepFrames(30);
  EXPECT_EQ(tf.position(), (Vec3{5, -2, 0}));
}

TEST_F(TweensTest, RelativeMoveGoesByTheOffsetFromWhereItStarts) {
  tf.SetPosition({1, 2, 0});
  // The start is read on the tween's first frame, not at this call. It is therefore (0, 0, 0) and
  // the end is (3, 0, 0); a start taken here would end at (4, 2, 0).
  Tweens::Move(tf, {3, 0, 0}, 1)->SetRelative();
  tf.SetPosition({0, 0, 0});  // moved again before the tween's first frame
  app.StepFrames(60);
  EXPECT_EQ(tf.position(), (Vec3{3, 0, 0}));
  Tweens::LocalMoveY(tf, -1, 0.5f)->SetRelative();
  app.StepFrames(30);
  EXPECT_EQ(tf.position(), (Vec3{3, -1, 0}));
}

// Angles are degrees about z. From 350 to 10 the near side is 20 degrees forward through 360, so
// halfway is 0; from 0 to 270 it is 90 degrees back, so halfway is -45, which is 315.
struct TurnCase {
  float from;
  float to;
  float halfway;  // modulo 360
};

class RotateShortestWay : public ::testing::TestWithParam<TurnCase> {};

TEST_P(RotateShortestWay, PassesTheNearSideAndEndsOnTheGivenAngle) {
  const TurnCase& c = GetParam();
  Application app;
  Transform& tf = app.CreateObject("x").transform();
  tf.SetEulerAngles({0, 0, c.from});
  Tweens::Rotate(tf, {0, 0, c.to}, 1)->SetEase(Ease::Linear);
  app.StepFrames(30);
  const float z = tf.eulerAngles().z;
  // The remainder folds the difference into -180 to 180, so a z of 359.999 counts as 0.001 away
  // from 0 instead of a whole turn.
  EXPECT_NEAR(std::remainder(z - c.halfway, 360.0f), 0, 1e-2f) << z;
  app.StepFrames(30);
  // Exact on purpose: the tween may travel through an equivalent angle, but it finishes on the
  // number it was given, 270 and not -90.
  EXPECT_EQ(tf.eulerAngles().z, c.to);
}

INSTANTIATE_TEST_SUITE_P(Tweens, RotateShortestWay,
                         ::testing::Values(TurnCase{0, -60, -30}, TurnCase{350, 10, 0},
                                           TurnCase{10, 350, 0}, TurnCase{0, 270, 315},
                                           TurnCase{-720, 90, 45}, TurnCase{45, 45, 45}),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in parameter
                           // names, so a minus sign is spelled out: 0 to -60 becomes
                           // From0ToMinus60.
                           auto angle = [](float a) {
                             const int n = static_cast<int>(a);
                             return (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n);
                           };
                           return "From" + angle(info.param.from) + "To" + angle(info.param.to);
                         });

TEST_F(TweensTest, LocalRotateAndRelativeRotateTurnByWhatIsAsked) {
  parent.transform().SetEulerAngles({0, 0, 30});
  Tweens::LocalRotate(tf, {0, 0, 90}, 0.5f);
  app.StepFrames(30);
  EXPECT_EQ(tf.localEulerAngles().z, 90.0f);
  // The parent's 30 degrees add to the local 90.
  EXPECT_FLOAT_EQ(tf.eulerAngles().z, 120.0f);
  // Relative: a full turn is a full turn, not the shortest way to where it already is.
  Tweens::LocalRotate(tf, {0, 0, 360}, 1)->SetRelative()->SetEase(Ease::Linear);
  // Half of the full turn on top of 90 gives 270. Taking the shortest way would have left the
  // angle at 90.
  app.StepFrames(30);
  EXPECT_NEAR(tf.localEulerAngles().z, 270, 1e-2f);
}

TEST_F(TweensTest, ScaleAndColour) {
  Tweens::ScaleUniform(tf, 3, 1)->SetEase(Ease::Linear);
  // The tween reads and writes this local through the two lambdas, so it has to finish inside the
  // test; the second batch of 30 frames sees to that. Alpha starts at 1 and fades to 0, which
  // makes 0.5 the midpoint.
  Color colour = Color::Black();
  Tweens::Colour(
      go, [&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0.5f, 0, 0}, 1)
      ->SetEase(Ease::Linear);
  app.StepFrames(30);
  ExpectNear(tf.localScale(), {2, 2, 2});
  EXPECT_NEAR(colour.r, 0.5f, 1e-3f);
  EXPECT_NEAR(colour.g, 0.25f, 1e-3f);
  EXPECT_NEAR(colour.a, 0.5f, 1e-3f);
  app.StepFrames(30);
  EXPECT_EQ(colour, (Color{1, 0.5f, 0, 0}));
  Tweens::Scale(tf, {1, 2, 1}, 0.5f);
  app.StepFrames(30);
  EXPECT_EQ(tf.localScale(), (Vec3{1, 2, 1}));
}

TEST_F(TweensTest, DelayedCallFiresOnceOnTheFrameItsTimeIsReached) {
  long firedOn = -1;
  int calls = 0;
  Tweens::DelayedCall(go, 0.5f, [&] {
    firedOn = app.time().frameCount();
    ++calls;
  });
  // 29 frames are about 0.483 s, one frame short of the delay.
  app.StepFrames(29);
  EXPECT_EQ(calls, 0);
  // Runs well past the due frame, so a call that repeated or came late would show in the checks
  // below.
  app.StepFrames(10);
  EXPECT_EQ(firedOn, 30);  // 30 frames of 1/60 s add up to 0.5 s despite float error
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, DelayedCallFollowsTheTimeScaleUnlessToldNotTo) {
  int scaled = 0, real = 0;
  Tweens::DelayedCall(go, 0.5f, [&] { ++scaled; });
  Tweens::DelayedCall(
      go, 0.5f, [&] { ++real; }, true);
  // With the scale at 0 the scaled call gains no time, however many frames pass. It still needs
  // its full 0.5 s once the scale is 1 again, while the call made with the flag set fires after 30
  // real frames.
  app.time().SetTimeScale(0);
  app.StepFrames(30);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(scaled, 0);
  app.StepFrames(300);
  EXPECT_EQ(scaled, 0);
  app.time().SetTimeScale(1);
  app.StepFrames(30);
  EXPECT_EQ(scaled, 1);
}

TEST_F(TweensTest, DelayedCallNeverRunsAfterItsOwnerIsDestroyed) {
  int calls = 0;
  Tweens::DelayedCall(go, 0.5f, [&] { ++calls; });
  app.StepFrames(10);
  // Frame 10 is 20 frames before the call is due; the 60 frames that follow would have reached it.
  app.Destroy(go);
  app.StepFrames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

// The object is freed while its tweens still run: under AddressSanitizer any write through the
// tween's setter would be reported as a use after free.
TEST_F(TweensTest, FadeTakesTheGroupsAlphaAndEndsWithItsObject) {
  CanvasGroup& group = go.AddComponent<CanvasGroup>();
  group.alpha = 1;
  TweenPtr fade = Tweens::Fade(group, 0, 1)->SetEase(Ease::Linear);
  app.StepFrames(30);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-3f);
  app.StepFrames(30);
  EXPECT_EQ(group.alpha, 0.0f);
  TweenPtr back = Tweens::Fade(group, 1, 1);
  app.DestroyImmediate(go);
  EXPECT_FALSE(back->IsActive());
}

// The object is freed while its tweens still run: under AddressSanitizer any write through the
// tween's setter would be reported as a use after free.
TEST_F(TweensTest, TweenOfADestroyedObjectNeverTouchesItAgain) {
  int completions = 0;
  TweenPtr move = Tweens::Move(tf, {5, 5, 0}, 1)->OnComplete([&] { ++completions; });
  TweenPtr spin = Tweens::Rotate(tf, {0, 0, 90}, 1)->SetLoops(-1, LoopType::Yoyo);
  // Ends after about 6 frames, before the object is destroyed, and stays active because auto kill
  // is off. Destruction has to deactivate finished tweens as well as running ones.
  TweenPtr kept = Tweens::ScaleUniform(tf, 2, 0.1f)->SetAutoKill(false);
  // The sequence itself lives on and plays its item on another object.
  Transform& bystander = app.CreateObject("bystander").transform();
  SequencePtr seq = Tweens::NewSequence(app);
  // MoveX fills the first half second; the two MoveY tweens share the second half, since Join
  // starts its tween together with the one appended before it. The 10 + 90 frames stepped below
  // cover the whole second.
  seq->Append(Tweens::MoveX(tf, 1, 0.5f))
      ->Append(Tweens::MoveY(tf, 1, 0.5f))
      ->Join(Tweens::MoveY(bystander, 2, 0.5f));
  app.StepFrames(10);
  app.DestroyImmediate(go);
  EXPECT_FALSE(move->IsActive());
  EXPECT_FALSE(kept->IsActive());

  app.StepFrames(90);
  EXPECT_EQ(bystander.position().y, 2.0f);
  // The handles outlive the object, so calls through them must neither write to it nor run the
  // completion callback.
  move->Complete();
  move->Goto(0.5f);
  spin->Kill(true);
  kept->Restart();
  seq->Complete();
  app.StepFrames(10);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(spin->IsActive());
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, DestroyRequestedThisFrameStopsTheTweenAtOnce) {
  int writes = 0;
  float value = 0;
  Tweens::Float(
      go, [&] { return value; },
      [&](float v) {
        value = v;
        ++writes;
      },
      1, 1);
  app.StepFrames(5);
  // Taken after some frames have run, so the comparison below shows that the very next frame adds
  // no write.
  const int before = writes;
  app.Destroy(go);  // freed only at the end of the next frame
  app.StepFrame();
  EXPECT_EQ(writes, before);
}

TEST_F(TweensTest, ALinkedSequenceDiesWithItsObject) {
  GameObject& other = app.CreateObject("other");
  int calls = 0;
  SequencePtr seq = Tweens::NewSequence(app);
  // The interval and the callback have no target object of their own, so the link is what ties the
  // sequence to the object's life.
  seq->AppendInterval(0.5f)->AppendCallback([&] { ++calls; })->SetLink(other);
  app.StepFrames(10);
  app.DestroyImmediate(other);
  app.StepFrames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(seq->IsActive());
}

}  // namespace
}  // namespace engine
