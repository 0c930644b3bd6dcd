// ParticleSystem: bursts, lifetimes, gravity, curves over life, the spread cone, world and local
// space, the time scale, replays and the system's own random sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {
namespace {

// A system on an object of its own at `position`; one frame is 1/60 s.
class ParticleScene : public testing::Test {
 protected:
  // The settings are copied in after the component has been added. Tests can therefore change
  // their own copy and pass it on to a second system without touching the first.
  ParticleSystem& AddSystem(const ParticleSettings& settings, Vec3 position = {},
                            const std::string& name = "effect") {
    GameObject& o = app_.CreateObject(name);
    o.transform().SetPosition(position);
    auto& system = o.AddComponent<ParticleSystem>();
    system.settings = settings;
    return system;
  }

  // Equal bounds make the count exact; the other settings keep their defaults.
  static ParticleSettings Burst(int count) {
    ParticleSettings s;
    s.burstCount = {count, count};
    return s;
  }

  Application app_;
};

TEST_F(ParticleScene, BurstEmitsExactlyTheCountAtTheSystem) {
  ParticleSettings s = Burst(16);
  ParticleSystem& system = AddSystem(s, {1, 2, 0});
  EXPECT_FALSE(system.IsAlive());
  system.Play();
  EXPECT_EQ(system.ParticleCount(), 16);
  EXPECT_TRUE(system.IsAlive());
  // No frame has run since Play, so the particles still sit exactly at their starting point and
  // can be compared without a tolerance.
  for (const Particle& p : system.particles()) EXPECT_EQ(p.position, (Vec2{1, 2}));
}

TEST_F(ParticleScene, BurstCountRangeIncludesBothBoundsAndMaxParticlesCaps) {
  ParticleSettings s;
  s.burstCount = {2, 4};
  s.maxParticles = 1000;
  ParticleSystem& system = AddSystem(s);
  // Indexed by particle count, 0 to 4. The two ASSERTs in the loop keep the index within these
  // five slots.
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 200; ++i) {
    // Clears the previous burst first, because Play adds to the particles that are still alive.
    system.Stop(true);
    system.Play();
    ASSERT_GE(system.ParticleCount(), 2);
    ASSERT_LE(system.ParticleCount(), 4);
    ++seen[static_cast<std::size_t>(system.ParticleCount())];
  }
  // Over 200 bursts, a bound that is never drawn means the range leaves it out, for instance by
  // treating max as exclusive.
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[4], 0);

  ParticleSystem& capped = AddSystem(Burst(30));
  capped.settings.maxParticles = 50;
  capped.Play();
  // The second burst asks for 30 more but has room for only 20 below the cap of 50.
  capped.Play();
  EXPECT_EQ(capped.ParticleCount(), 50);
}

TEST_F(ParticleScene, ParticlesDieAfterTheirLifetime) {
  ParticleSettings s = Burst(20);
  s.lifetime = {0.4f, 0.6f};
  ParticleSystem& system = AddSystem(s);
  system.Play();
  // The three steps reach 0.35, 0.45 and 0.65 s: before the shortest lifetime, between the two
  // bounds, and past the longest.
  app_.StepSeconds(0.35);
  EXPECT_EQ(system.ParticleCount(), 20) << "none is due before 0.4 s";
  app_.StepSeconds(0.1);
  EXPECT_LT(system.ParticleCount(), 20) << "some end between 0.4 and 0.6 s";
  app_.StepSeconds(0.2);
  EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleScene, GravityPullsVelocitiesDownAndDragSlowsThem) {
  ParticleSettings s = Burst(1);
  s.startSpeed = {3, 3};
  s.direction = 0;
  // With no spread and direction 0 the particle leaves along +x, so x shows only the start speed
  // and y only gravity.
  s.spread = 0;
  s.gravity = 10;
  s.lifetime = {5, 5};
  ParticleSystem& system = AddSystem(s);
  system.Play();
  app_.StepFrames(30);
  const Particle& p = system.particles().at(0);
  EXPECT_NEAR(p.velocity.x, 3, 1e-4);
  // 30 frames are 0.5 s, so the speed is -10 * 0.5 = -5.
  EXPECT_NEAR(p.velocity.y, -10 * 0.5f, 0.05f);
  // The exact fall is 10 * 0.25 / 2 = 1.25. The factor 0.8 asks for more than 1.0, which leaves
  // room for the error of stepping frame by frame.
  EXPECT_LT(p.position.y, -0.5f * 10 * 0.25f * 0.8f) << "fell about g t^2 / 2";

  s.gravity = 0;
  s.drag = 2;
  ParticleSystem& dragged = AddSystem(s);
  dragged.Play();
  app_.StepFrames(30);
  // Drag decays the speed exponentially: 3 * e^-1 is about 1.10 after half a second.
  EXPECT_NEAR(dragged.particles().at(0).velocity.x, 3 * std::exp(-2 * 0.5f), 0.02f);
}

TEST_F(ParticleScene, SizeAndColourFollowTheirCurvesOverLife) {
  ParticleSettings s = Burst(1);
  s.lifetime = {1, 1};
  s.startSize = {0.4f, 0.4f};
  s.endSize = {0, 0};
  s.startColor = Color{1, 1, 1, 1};
  s.endColor = Color{1, 0.5f, 0, 0};
  // This system gets its copy of the settings before the ease and palette below are set, so it
  // stays linear and untinted.
  ParticleSystem& linear = AddSystem(s);
  s.sizeEase = Ease::InQuad;
  // With a single entry the palette pick is certain, which makes the tint predictable.
  s.palette = {Color{0, 1, 1, 1}};
  ParticleSystem& eased = AddSystem(s);
  linear.Play();
  eased.Play();
  // Size and colour are already set by Play, before the first frame.
  EXPECT_FLOAT_EQ(linear.particles()[0].size, 0.4f);
  EXPECT_EQ(linear.particles()[0].color, (Color{1, 1, 1, 1}));

  app_.StepFrames(30);  // half of its life
  const Particle& a = linear.particles()[0];
  EXPECT_NEAR(a.size, 0.2f, 1e-3);
  // Green runs from 1 to 0.5, so halfway it is 0.75.
  EXPECT_NEAR(a.color.g, 0.75f, 1e-3);
  EXPECT_NEAR(a.color.b, 0.5f, 1e-3);
  EXPECT_NEAR(a.color.a, 0.5f, 1e-3);
  const Particle& b = eased.particles()[0];
  // InQuad squares the progress: 0.5 becomes 0.25, and 0.4 shrinking towards 0 stands at 0.3.
  EXPECT_NEAR(b.size, 0.4f * (1 - 0.25f), 1e-3) << "InQuad: a quarter of the way at half life";
  EXPECT_NEAR(b.color.r, 0, 1e-6) << "tinted by the palette";
  // The tint multiplies the curve's colour: green stays 0.75 * 1 while red becomes 0. The 0.75
  // also shows that sizeEase leaves the colour curve linear.
  EXPECT_NEAR(b.color.g, 0.75f, 1e-3);
}

struct Cone {
  float direction;
  float spread;
};

// Takes only the parameter interface, because ParticleScene already derives from testing::Test and
// TestWithParam would bring in a second one.
class SpreadCone : public ParticleScene, public testing::WithParamInterface<Cone> {};

TEST_P(SpreadCone, VelocitiesStayWithinTheCone) {
  const Cone cone = GetParam();
  ParticleSettings s = Burst(200);
  s.direction = cone.direction;
  s.spread = cone.spread;
  s.startSpeed = {1, 2};
  s.evenSpread = false;
  for (const bool even : {false, true}) {
    s.evenSpread = even;
    ParticleSystem& system = AddSystem(s);
    system.Play();
    float widest = 0;
    for (const Particle& p : system.particles()) {
      const float degrees = std::atan2(p.velocity.y, p.velocity.x) / kDegToRad;
      // Angle from the cone's axis, in -180..180.
      const float off = std::remainder(degrees - cone.direction, 360.0f);
      EXPECT_LE(std::abs(off), cone.spread / 2 + 0.01f) << "angle " << degrees;
      widest = std::max(widest, std::abs(off));
    }
    // A spread of 60 must produce an angle of more than about 27 of the 30 degrees to one side.
    // Subtracting 0.01 lets a spread of 0 pass, where widest is about 0.
    EXPECT_GT(widest, cone.spread / 2 * 0.9f - 0.01f) << "the cone is used to its edges";
  }
}

// The rows cover a zero spread, a full circle, and cones at 180 and 270 degrees, where raw atan2
// angles don't match the direction directly.
INSTANTIATE_TEST_SUITE_P(Directions, SpreadCone,
                         testing::Values(Cone{90, 0}, Cone{90, 60}, Cone{0, 30}, Cone{270, 120},
                                         Cone{180, 10}, Cone{45, 360}));

TEST_F(ParticleScene, EvenSpreadMakesARing) {
  ParticleSettings s = Burst(8);
  s.evenSpread = true;
  ParticleSystem& system = AddSystem(s);
  system.Play();
  std::vector<float> angles;
  for (const Particle& p : system.particles())
    angles.push_back(std::atan2(p.velocity.y, p.velocity.x) / kDegToRad);
  // Eight particles at 45 degrees fill 360 without the last one landing on the first. The
  // remainder handles the wrap: from 170 to -145 is -315, which folds to 45.
  for (std::size_t i = 1; i < angles.size(); ++i)
    EXPECT_NEAR(std::remainder(angles[i] - angles[i - 1], 360.0f), 45, 0.01f);
}

TEST_F(ParticleScene, WorldParticlesStayWhileLocalOnesFollowTheSystem) {
  ParticleSettings s = Burst(3);
  // Without a speed of their own, the particles can change world position only through the
  // system's move.
  s.startSpeed = {0, 0};
  s.lifetime = {5, 5};
  ParticleSystem& world = AddSystem(s, {1, 1, 0}, "world");
  s.space = ParticleSpace::Local;
  ParticleSystem& local = AddSystem(s, {1, 1, 0}, "local");
  world.Play();
  local.Play();
  world.transform().SetPosition({4, -2, 0});
  local.transform().SetPosition({4, -2, 0});
  app_.StepFrame();
  for (const Particle& p : world.particles()) EXPECT_EQ(world.WorldPosition(p), (Vec2{1, 1}));
  for (const Particle& p : local.particles()) EXPECT_EQ(local.WorldPosition(p), (Vec2{4, -2}));
  // A new burst in world space starts where the system is now.
  world.Play();
  // Relies on new particles being appended, so that back() belongs to the second burst.
  EXPECT_EQ(world.WorldPosition(world.particles().back()), (Vec2{4, -2}));
}

TEST_F(ParticleScene, TimeScaleZeroFreezesTheEffect) {
  ParticleSettings s = Burst(5);
  s.gravity = 5;
  s.lifetime = {0.5f, 0.5f};
  ParticleSystem& system = AddSystem(s);
  system.Play();
  app_.StepFrames(3);
  // A copy, since the system's own list goes on changing.
  const std::vector<Particle> before = system.particles();
  app_.time().SetTimeScale(0);
  // Four times the lifetime, so a particle that aged at all during the freeze would very likely be
  // gone.
  app_.StepSeconds(2);
  ASSERT_EQ(system.ParticleCount(), 5);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(system.particles()[i].position, before[i].position);
    EXPECT_EQ(system.particles()[i].age, before[i].age);
  }
  app_.time().SetTimeScale(1);
  // The 3 frames before the freeze add 0.05 s, so the age passes 0.5 s.
  app_.StepSeconds(0.5);
  EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleScene, ReplayingAddsABurstAndStopClears) {
  ParticleSettings s = Burst(10);
  s.lifetime = {1, 1};
  ParticleSystem& system = AddSystem(s);
  system.Play();
  app_.StepSeconds(0.5);
  system.Play();
  EXPECT_EQ(system.ParticleCount(), 20);
  // The first burst is now 1.1 s old, past its lifetime of 1 s, and the second only 0.6 s.
  app_.StepSeconds(0.6);
  EXPECT_EQ(system.ParticleCount(), 10) << "the first burst is gone, the second lives";
  system.Stop(false);
  EXPECT_EQ(system.ParticleCount(), 10) << "living particles finish";
  system.Stop(true);
  EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleScene, RateEmitsOverItsDurationUntilStopped) {
  ParticleSettings s = Burst(0);
  s.rate = 30;
  s.duration = 0.5f;
  s.lifetime = {5, 5};
  ParticleSystem& system = AddSystem(s);
  system.Play();
  EXPECT_TRUE(system.IsPlaying());
  app_.StepSeconds(1);
  // 30 per second for 0.5 s gives 15; the tolerance of 1 allows for the frame in which the
  // duration ends.
  EXPECT_NEAR(system.ParticleCount(), 15, 1);
  // IsPlaying follows the emission, not the particles: those emitted live for 5 s and are still
  // there.
  EXPECT_FALSE(system.IsPlaying());

  // A duration of 0 means no end, so emission runs until Stop.
  s.duration = 0;
  ParticleSystem& endless = AddSystem(s);
  endless.Play();
  app_.StepSeconds(1);
  endless.Stop(false);
  const int count = endless.ParticleCount();
  EXPECT_NEAR(count, 30, 1);
  app_.StepSeconds(1);
  // Nothing new is emitted and, with a lifetime of 5 s, nothing has died, so the count must match
  // exactly.
  EXPECT_EQ(endless.ParticleCount(), count);
}

TEST_F(ParticleScene, PlayOnAwakeEmitsAtBirth) {
  ParticleSettings s = Burst(4);
  s.playOnAwake = true;
  // The settings have to be assigned inside the Spawn callback, so that playOnAwake is in place
  // when the component wakes.
  GameObject& o =
      app_.Spawn("spawned", [&](GameObject& g) { g.AddComponent<ParticleSystem>().settings = s; });
  EXPECT_EQ(o.GetComponent<ParticleSystem>()->ParticleCount(), 4);
  EXPECT_EQ(AddSystem(Burst(4)).ParticleCount(), 0) << "off by default";
}

// Positions after a burst and a second of flight.
std::vector<Vec2> Flight(std::uint64_t seed, const std::string& name, bool drawApp) {
  Application app;
  // Moves the application's sequence on by one draw. A system that took its numbers from there
  // would then fly differently.
  if (drawApp) app.random().NextBits();
  GameObject& o = app.CreateObject(name);
  auto& system = o.AddComponent<ParticleSystem>();
  system.settings.burstCount = {5, 9};
  system.settings.startSpeed = {1, 4};
  // Longer than the one second of flight, so every particle is still there to be compared.
  system.settings.lifetime = {2, 2};
  system.settings.area = {1, 1};
  system.settings.seed = seed;
  system.Play();
  app.StepSeconds(1);
  std::vector<Vec2> positions;
  for (const Particle& p : system.particles()) positions.push_back(p.position);
  return positions;
}

TEST(ParticleRandom, SameSeedSamePositionsWhateverTheAppDrew) {
  // The names differ as well, which shows that a non-zero seed overrides the name.
  EXPECT_EQ(Flight(7, "a", false), Flight(7, "b", true));
  EXPECT_NE(Flight(7, "a", false), Flight(8, "a", false));
  EXPECT_EQ(Flight(0, "spark", false), Flight(0, "spark", true)) << "seed from the name";
  EXPECT_NE(Flight(0, "spark", false), Flight(0, "other", false));
}

// Both runs step the same frames and differ only in Play, so any draws the application makes
// itself are equal on both sides.
TEST(ParticleRandom, EffectsLeaveTheApplicationsSequenceAlone) {
  auto nextDraw = [](bool withEffect) {
    Application app;
    GameObject& o = app.CreateObject("fx");
    auto& system = o.AddComponent<ParticleSystem>();
    system.settings.burstCount = {20, 30};
    system.settings.rate = 50;
    if (withEffect) system.Play();
    app.StepSeconds(0.5);
    return app.random().NextBits();
  };
  EXPECT_EQ(nextDraw(true), nextDraw(false));
}

}  // namespace
}  // namespace engine
