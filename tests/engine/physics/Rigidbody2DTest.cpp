// Rigidbody2D: kinematic moves, leaving and re-entering the simulation, constraints, forces,
// teleports through the transform, and run-time changes of body type.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestKit.h"
#include "engine/Template.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace physics_test;

// The platform is 4 wide and 0.5 high, so its top lies 0.25 above its position. Being kinematic,
// it moves only when a test tells it to; gravity and the boxes it meets leave it where it is.
GameObject& SpawnPlatform(Application& app, Vec2 at) {
  BoxSetup setup;
  setup.name = "platform";
  setup.tag = "Platform";
  setup.position = at;
  setup.size = {4, 0.5f};
  setup.type = BodyType::Kinematic;
  return SpawnBox(app, setup);
}

// MovePosition sets a goal for the next step instead of teleporting: the position read straight
// afterwards is still the old one, and one step later body and transform both stand on the target
// with no velocity left.
TEST(Rigidbody2DTest, MovePositionReachesTheTargetExactlyInOneStepAndStops) {
  Application app;
  GameObject& platform = SpawnPlatform(app, {0, 0});
  Rigidbody2D& rb = BodyOf(platform);
  StepPhysics(app, 1);

  const Vec2 target{1.37f, 2.21f};
  rb.MovePosition(target);
  EXPECT_EQ(rb.position(), (Vec2{0, 0}));  // nothing moves before the step
  StepPhysics(app, 1);
  EXPECT_EQ(rb.position(), target);
  EXPECT_EQ(platform.transform().position().xy(), target);
  EXPECT_EQ(rb.velocity(), (Vec2{0, 0}));
  // Further steps would expose a leftover velocity. Covering 1.37 in one 0.02 s step takes 68.5
  // units per second, which would carry the body another 6.85 along x in these five steps.
  StepPhysics(app, 5);
  EXPECT_EQ(rb.position(), target);
}

TEST(Rigidbody2DTest, KinematicMovePositionCarriesADynamicBodyOnTop) {
  Application app;
  GameObject& platform = SpawnPlatform(app, {0, 0});
  BoxSetup setup;
  setup.tag = "Box";
  setup.position = {0, 1};
  GameObject& box = SpawnBox(app, setup);
  app.StepSeconds(1.5);  // settles and falls asleep on the platform
  ASSERT_EQ(LogOf(box).Collisions(), 1);
  // Half the platform's height plus half the box's: 0.25 + 0.5 = 0.75. The measured gap, not the
  // ideal one, is what the ride is compared with below.
  const float restingGap = box.transform().position().y - platform.transform().position().y;
  EXPECT_NEAR(restingGap, 0.75f, 0.03f);

  Rigidbody2D& rb = BodyOf(platform);
  for (int i = 1; i <= 50; ++i) {
    // Each target is worked out from i rather than added to the last one, so rounding does not
    // build up. The platform climbs 0.03 a step, 1.5 units in all. The sleeping box has to wake
    // for this, or the platform would rise into it.
    const Vec2 target{0, 0.03f * static_cast<float>(i)};
    rb.MovePosition(target);
    StepPhysics(app, 1);
    ASSERT_EQ(rb.position(), target) << "step " << i;
  }
  EXPECT_NEAR(box.transform().position().y - platform.transform().position().y, restingGap, 0.03f);
  EXPECT_NEAR(box.transform().position().x, 0.0f, 0.01f);
}

TEST(Rigidbody2DTest, KinematicMovePositionTouchesWhatIsInTheWay) {
  Application app;
  GameObject& platform = SpawnPlatform(app, {0, 0});
  BoxSetup setup;
  setup.tag = "Box";
  setup.position = {0, 2};
  setup.gravityScale = 0;
  GameObject& box = SpawnBox(app, setup);

  Rigidbody2D& rb = BodyOf(platform);
  // The platform ends at y = 2, where the box's centre began. Its top meets the box's underside (y
  // = 1.5) when it stands at 1.25, on step 25, so the remaining steps have to push.
  for (int i = 1; i <= 40; ++i) {
    rb.MovePosition({0, 0.05f * static_cast<float>(i)});
    StepPhysics(app, 1);
  }
  // At least one, not exactly one: without gravity the box can drift off the platform and be
  // caught up again, which counts as a new contact.
  ASSERT_GE(LogOf(box).Collisions(), 1);
  EXPECT_EQ(LogOf(box).entries[0].otherTag, "Platform");
  EXPECT_EQ(LogOf(platform).entries[0].otherTag, "Box");
  // Pushed ahead of the platform rather than passed through.
  EXPECT_GT(box.transform().position().y, platform.transform().position().y + 0.7f);
}

// Two ways to leave the simulation: switching off the body's own flag, or deactivating the whole
// object. The test expects the same outcome from both.
enum class Out { Unsimulated, Inactive };

class OutOfSimulationTest : public testing::TestWithParam<Out> {};

TEST_P(OutOfSimulationTest, BodyStaysPutTouchesNothingAndResumesWhenBack) {
  const Out out = GetParam();
  Application app;
  GameObject& ground = SpawnGround(app);
  BoxSetup setup;
  setup.tag = "Box";
  setup.position = {0, 3};
  GameObject& box = SpawnBox(app, setup);
  Rigidbody2D& rb = BodyOf(box);
  // Ten steps are 0.2 s, a fall of about 0.2 units, so the box is moving but still well above the
  // floor when it is taken out.
  StepPhysics(app, 10);  // falling
  const Vec2 frozenAt = rb.position();
  ASSERT_LT(frozenAt.y, 3.0f);

  auto setIn = [&](bool in) {
    if (out == Out::Unsimulated) rb.SetSimulated(in);
    if (out == Out::Inactive) box.SetActive(in);
  };
  setIn(false);
  // IsSimulated reports the body's own setting, so it stays true while only the object is
  // inactive.
  EXPECT_EQ(rb.IsSimulated(), out != Out::Unsimulated);
  // Also move the floor up through the box: still no contact.
  ground.transform().SetPosition({0, 2, 0});
  // The raised floor has its top at 2.5, while the frozen box reaches down to about 2.3. They
  // overlap for all 100 steps, so a body still in the world would report a contact or be pushed
  // away.
  StepPhysics(app, 100);
  EXPECT_EQ(rb.position(), frozenAt);
  EXPECT_EQ(box.transform().position().xy(), frozenAt);
  EXPECT_EQ(LogOf(ground).Collisions(), 0);
  EXPECT_EQ(LogOf(box).Collisions(), 0);

  // The floor has to go back before the box returns; otherwise the box would re-enter the world
  // already overlapping it, and the landing would not be a clean fall.
  ground.transform().SetPosition({0, 0, 0});
  setIn(true);
  app.StepSeconds(3);
  EXPECT_NEAR(box.transform().position().y, 1.0f, 0.03f);
  EXPECT_EQ(LogOf(ground).Collisions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, OutOfSimulationTest,
                         testing::Values(Out::Unsimulated, Out::Inactive), [](const auto& info) {
                           return info.param == Out::Unsimulated ? "SetSimulatedFalse"
                                                                 : "ObjectInactive";
                         });

class FreezeXTest : public testing::TestWithParam<bool> {};

TEST_P(FreezeXTest, KinematicPushMovesTheBoxOnlyWhenXIsFree) {
  const bool frozen = GetParam();
  Application app;
  SpawnGround(app);
  BoxSetup setup;
  setup.tag = "Box";
  setup.position = {0, 1};
  GameObject& box = SpawnBox(app, setup, [frozen](GameObject& o) {
    if (frozen)
      o.GetComponent<Rigidbody2D>()->SetConstraints(RigidbodyConstraints2D::FreezePositionX);
  });
  app.StepSeconds(1);
  GameObject& pusher = SpawnPlatform(app, {-3, 1});
  // Narrowed from 4 to 1, the pusher spans y 0.75 to 1.25 and so clears the floor's top at 0.5. At
  // 2 units per second it goes from x = -3 to -1 in the 50 steps, which brings its right side to
  // -0.5, the left side of a box that has not moved.
  pusher.GetComponent<BoxCollider2D>()->SetSize({1, 0.5f});
  BodyOf(pusher).SetVelocity({2, 0});
  // The impulse drives the box along x directly, so the constraint has to hold against applied
  // forces as well as against contacts.
  BodyOf(box).AddForce({3, 0}, ForceMode2D::Impulse);
  StepPhysics(app, 50);

  ASSERT_GT(pusher.transform().position().x, -1.1f);  // reached the box
  if (frozen) {
    EXPECT_EQ(BodyOf(box).position().x, 0.0f);
    EXPECT_EQ(BodyOf(box).velocity().x, 0.0f);
  } else {
    EXPECT_GT(BodyOf(box).position().x, 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Constraint, FreezeXTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "FreezeX" : "Free"; });

class FreezeRotationTest : public testing::TestWithParam<bool> {};

TEST_P(FreezeRotationTest, TiltedBoxLandsOnACornerAndTurnsOnlyWhenFree) {
  const bool frozen = GetParam();
  Application app;
  SpawnGround(app);
  BoxSetup setup;
  setup.position = {0, 2};
  GameObject& box = SpawnBox(app, setup, [frozen](GameObject& o) {
    o.transform().SetEulerAngles({0, 0, 30});
    auto* rb = o.GetComponent<Rigidbody2D>();
    if (frozen) rb->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    // The spin is set after the constraint, so the frozen case also shows that a velocity asked
    // for later does not turn the body.
    rb->SetAngularVelocity(45);
  });
  app.StepSeconds(2);
  // This is the net change from the starting tilt. A free box that settles flat at 0 or 90 degrees
  // has turned by 30 or 60, well over the 5 asked for below.
  const float turned = std::fabs(BodyOf(box).rotation() - 30.0f);
  if (frozen) {
    EXPECT_LT(turned, 1e-3f);
    EXPECT_NEAR(box.transform().eulerAngles().z, 30.0f, 1e-3f);
  } else {
    EXPECT_GT(turned, 5.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Constraint, FreezeRotationTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Frozen" : "Free"; });

TEST(Rigidbody2DTest, ConstraintFlagsCombine) {
  using C = RigidbodyConstraints2D;
  EXPECT_EQ(C::FreezePositionX | C::FreezePositionY | C::FreezeRotation, C::FreezeAll);
  EXPECT_TRUE(HasConstraint(C::FreezeAll, C::FreezePositionY));
  // HasConstraint wants all of the flags asked for, not just one of them: X alone does not satisfy
  // X together with rotation.
  EXPECT_FALSE(HasConstraint(C::FreezePositionX, C::FreezePositionX | C::FreezeRotation));
}

struct ForceCase {
  float mass;
  int colliders;  // the mass is spread over all of them
};

void PrintTo(const ForceCase& fc, std::ostream* os) {
  *os << "mass " << fc.mass << " over " << fc.colliders << " colliders";
}

class ForceModeTest : public testing::TestWithParam<ForceCase> {};

// With mass 3, the impulse of 12 gives a velocity of 4 at once. The same amount as a force gives
// nothing until the step, then 4 * 0.02 = 0.08; if it lasted into the second step, the velocity
// would reach 0.16.
TEST_P(ForceModeTest, ImpulseChangesVelocityAtOnceForceOverTheStep) {
  const ForceCase fc = GetParam();
  Application app;
  auto spawn = [&](const char* name, float x) -> Rigidbody2D& {
    return *app.Spawn(name,
                      [&](GameObject& o) {
                        o.transform().SetPosition({x, 0, 0});
                        auto& rb = o.AddComponent<Rigidbody2D>();
                        // The mass is set before any collider exists and must still be the total
                        // once they are all added. If each of three colliders carried the full 3,
                        // the kick would give 12 / 9 instead of 4.
                        rb.SetMass(fc.mass);
                        rb.SetGravityScale(0);
                        o.AddComponent<BoxCollider2D>();
                        for (int i = 1; i < fc.colliders; ++i) {
                          // The children have no Rigidbody2D of their own, so their colliders
                          // become shapes of the parent's body.
                          GameObject& part = o.CreateChild("part");
                          part.transform().SetLocalPosition({0, static_cast<float>(i), 0});
                          part.AddComponent<BoxCollider2D>().SetSize({0.5f, 2});
                        }
                      })
                .GetComponent<Rigidbody2D>();
  };
  Rigidbody2D& kicked = spawn("kicked", 0);
  // Ten units to the side, so the two bodies, which move only along y, never touch.
  Rigidbody2D& pushed = spawn("pushed", 10);

  kicked.AddForce({0, 12}, ForceMode2D::Impulse);
  pushed.AddForce({0, 12});
  EXPECT_NEAR(kicked.velocity().y, 12 / fc.mass, 1e-4f);
  EXPECT_EQ(pushed.velocity().y, 0.0f);
  StepPhysics(app, 1);
  EXPECT_NEAR(pushed.velocity().y, 12 / fc.mass * 0.02f, 1e-4f);
  EXPECT_NEAR(kicked.velocity().y, 12 / fc.mass, 1e-4f);
  // Forces last one step only.
  StepPhysics(app, 1);
  EXPECT_NEAR(pushed.velocity().y, 12 / fc.mass * 0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Masses, ForceModeTest,
                         testing::Values(ForceCase{1, 1}, ForceCase{0.5f, 1}, ForceCase{3, 1},
                                         ForceCase{3, 3}));

TEST(Rigidbody2DTest, BadMassIsReportedAndIgnored) {
  Application app;
  GameObject& box = SpawnBox(app, {});
  // Only the SetMass call is captured, and the capture is ended before the checks so that their
  // own messages still reach the console.
  testing::internal::CaptureStderr();
  BodyOf(box).SetMass(-2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PHYSICS:"), std::string::npos);
  EXPECT_NE(err.find("mass"), std::string::npos);
  EXPECT_EQ(BodyOf(box).mass(), 1.0f);
}

TEST(Rigidbody2DTest, TransformPlacedByGameCodeTeleportsTheBody) {
  Application app;
  BoxSetup setup;
  setup.gravityScale = 0;
  GameObject& box = SpawnBox(app, setup);
  Rigidbody2D& rb = BodyOf(box);
  rb.SetVelocity({1, 0});
  StepPhysics(app, 5);
  // Five steps of 0.02 s at 1 unit per second.
  EXPECT_NEAR(rb.position().x, 0.1f, 1e-4f);

  box.transform().SetPosition({5, 5, 0});
  box.transform().SetEulerAngles({0, 0, 90});
  StepPhysics(app, 1);
  // Teleported, then one step of the velocity it kept.
  EXPECT_NEAR(rb.position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(rb.position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(rb.rotation(), 90.0f, 1e-3f);

  // And the other way: the body's teleport moves the transform at once.
  rb.SetPosition({-2, 1});
  // The transform is read below without a step in between, so both setters have to write through
  // to it themselves.
  rb.SetRotation(45);
  EXPECT_EQ(box.transform().position().xy(), (Vec2{-2, 1}));
  EXPECT_FLOAT_EQ(box.transform().eulerAngles().z, 45.0f);
  StepPhysics(app, 1);
  EXPECT_NEAR(rb.position().x, -1.98f, 1e-4f);
}

TEST(Rigidbody2DTest, BodyTypeChangesAtRunTime) {
  Application app;
  BoxSetup setup;
  setup.position = {0, 5};
  setup.type = BodyType::Kinematic;
  GameObject& box = SpawnBox(app, setup);
  StepPhysics(app, 25);
  EXPECT_EQ(BodyOf(box).position().y, 5.0f);
  BodyOf(box).SetBodyType(BodyType::Dynamic);
  // Half a second of falling covers about 1.25 units, taking the box from 5 to below 4. The first
  // 25 steps show that the kinematic body did not fall at all.
  StepPhysics(app, 25);
  EXPECT_LT(BodyOf(box).position().y, 4.0f);
  // The box is falling at nearly 5 units per second here; becoming static has to drop that
  // velocity as well as stop the motion.
  BodyOf(box).SetBodyType(BodyType::Static);
  const float stoppedAt = BodyOf(box).position().y;
  StepPhysics(app, 10);
  EXPECT_EQ(BodyOf(box).position().y, stoppedAt);
  EXPECT_EQ(BodyOf(box).velocity(), (Vec2{0, 0}));
}

TEST(Rigidbody2DTest, TemplatePreviewNeverEntersTheWorld) {
  Application app;
  const int before = app.physics().bodyCount();
  Template tmpl("crate", [](GameObject& o) {
    o.transform().SetPosition({2, 3, 0});
    o.AddComponent<Rigidbody2D>().SetMass(4);
    o.AddComponent<BoxCollider2D>().SetSize({2, 1});
  });
  GameObject& preview = tmpl.Preview(app);
  Rigidbody2D& rb = *preview.GetComponent<Rigidbody2D>();
  rb.SetVelocity({1, 1});
  // Without a body in the world, the component still has to work out the effect itself: an impulse
  // of 4 on mass 4 adds 1, turning (1, 1) into (1, 2).
  rb.AddForce({0, 4}, ForceMode2D::Impulse);
  EXPECT_EQ(rb.position(), (Vec2{2, 3}));
  EXPECT_EQ(rb.velocity(), (Vec2{1, 2}));
  // The rectangle starts at its lowest corner: centre (2, 3) less half the size (2, 1) gives (1,
  // 2.5).
  EXPECT_EQ(preview.GetComponent<BoxCollider2D>()->bounds(), (Rect{1, 2.5f, 2, 1}));
  EXPECT_EQ(app.physics().bodyCount(), before);

  GameObject& copy = app.Instantiate(tmpl);
  EXPECT_EQ(app.physics().bodyCount(), before + 1);
  app.Destroy(copy);
  // Destroy is deferred, so the body count is checked only after a frame has run.
  app.StepFrame();
  EXPECT_EQ(app.physics().bodyCount(), before);
}

}  // namespace
