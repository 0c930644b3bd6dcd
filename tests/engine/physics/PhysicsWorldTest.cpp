// The physics world: a falling box lands and rests, contacts reach both sides once and only
// after the step, gravity changes, objects destroyed inside a contact callback are safe, and
// overlaps begun together are told in a stable order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace physics_test;

// The floor either as a bare collider (implicit static body) or with a static Rigidbody2D.
class LandingTest : public testing::TestWithParam<bool> {};

TEST_P(LandingTest, FallingBoxRestsOnGroundAndEachSideIsToldOnceAfterTheStep) {
  const bool groundHasBody = GetParam();
  Application app;
  BoxSetup groundSetup;
  groundSetup.name = "ground";
  groundSetup.tag = "Ground";
  groundSetup.size = {20, 1};
  groundSetup.hasBody = groundHasBody;
  groundSetup.type = BodyType::Static;
  GameObject& ground = SpawnBox(app, groundSetup);
  BoxSetup boxSetup;
  boxSetup.tag = "Box";
  boxSetup.position = {0, 3};
  GameObject& box = SpawnBox(app, boxSetup,
                             [](GameObject& o) { o.AddComponent<ContactLog>().SetEnabled(false); });

  app.StepSeconds(3);

  // Resting on the floor's top (y = 0.5) within Box2D's contact skin.
  EXPECT_NEAR(box.transform().position().y, 1.0f, 0.03f);
  EXPECT_NEAR(BodyOf(box).velocity().y, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ground.transform().position().y, 0.0f);

  const ContactLog& boxLog = LogOf(box);
  const ContactLog& groundLog = LogOf(ground);
  ASSERT_EQ(boxLog.Collisions(), 1);
  ASSERT_EQ(groundLog.Collisions(), 1);
  EXPECT_EQ(boxLog.Triggers() + groundLog.Triggers(), 0);
  // A disabled component hears nothing.
  EXPECT_TRUE(box.components().back()->enabled() == false);
  EXPECT_TRUE(static_cast<ContactLog&>(*box.components().back()).entries.empty());

  const ContactLog::Entry& hit = boxLog.entries[0];
  EXPECT_EQ(hit.otherTag, "Ground");
  EXPECT_EQ(groundLog.entries[0].otherTag, "Box");
  EXPECT_FALSE(hit.worldLocked);
  EXPECT_FALSE(groundLog.entries[0].worldLocked);
  // Poses are written back before anyone is told.
  EXPECT_EQ(hit.transformPosition, hit.bodyPosition);

  const Collision2D& c = hit.collision;
  EXPECT_EQ(c.gameObject, &ground);
  EXPECT_EQ(c.collider, ground.GetComponent<Collider2D>());
  EXPECT_EQ(c.otherCollider, box.GetComponent<Collider2D>());
  EXPECT_EQ(c.rigidbody, ground.GetComponent<Rigidbody2D>());
  EXPECT_EQ(c.rigidbody != nullptr, groundHasBody);
  EXPECT_NEAR(c.normal.x, 0.0f, 1e-4f);
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(c.point.y, 0.5f, 0.05f);
  // Hit while falling: the ground moves upwards relative to the box.
  EXPECT_GT(c.relativeVelocity.y, 5.0f);
  EXPECT_NEAR(groundLog.entries[0].collision.normal.y, -1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(groundLog.entries[0].collision.relativeVelocity.y, -c.relativeVelocity.y);
  EXPECT_EQ(groundLog.entries[0].collision.rigidbody, &BodyOf(box));
}

INSTANTIATE_TEST_SUITE_P(Ground, LandingTest, testing::Bool(), [](const auto& info) {
  return info.param ? "StaticBody" : "BareCollider";
});

TEST(PhysicsWorldTest, GravityIsSettableAndWakesSleepingBodies) {
  Application app;
  EXPECT_FLOAT_EQ(app.physics().gravity().y, -9.81f);
  app.physics().SetGravity({0, 0});
  GameObject& box = SpawnBox(app, {});
  app.StepSeconds(2);  // long enough for Box2D to put the still body to sleep
  EXPECT_EQ(BodyOf(box).position(), (Vec2{0, 0}));

  app.physics().SetGravity({4, 0});
  EXPECT_EQ(app.physics().gravity(), (Vec2{4, 0}));
  StepPhysics(app, 50);
  // One second of constant acceleration: x = a t^2 / 2.
  EXPECT_NEAR(BodyOf(box).position().x, 2.0f, 0.1f);
  EXPECT_FLOAT_EQ(BodyOf(box).position().y, 0.0f);
}

enum class Removal { DeferredSelf, ImmediateSelf, ImmediateOther };

class DestroyInCallbackTest : public testing::TestWithParam<Removal> {};

TEST_P(DestroyInCallbackTest, IsSafeAndTheSimulationGoesOn) {
  const Removal removal = GetParam();
  Application app;
  GameObject& ground = SpawnGround(app);
  BoxSetup setup;
  setup.name = "box";
  setup.tag = "Box";
  setup.position = {0, 2};
  GameObject& box = SpawnBox(app, setup);
  // A second box that lands later, to show contacts keep flowing afterwards.
  setup.name = "late";
  setup.position = {3, 6};
  GameObject& late = SpawnBox(app, setup);

  LogOf(box).react = [&, removal](ContactLog& log) {
    if (removal == Removal::DeferredSelf) log.app().Destroy(log.gameObject());
    if (removal == Removal::ImmediateSelf) log.app().DestroyImmediate(log.gameObject());
  };
  LogOf(ground).react = [&, removal](ContactLog& log) {
    if (removal != Removal::ImmediateOther) return;
    if (GameObject* b = log.app().FindObject("box")) log.app().DestroyImmediate(*b);
  };

  const int bodiesBefore = app.physics().bodyCount();
  app.StepSeconds(3);

  EXPECT_EQ(app.FindObject("box"), nullptr);
  EXPECT_EQ(app.physics().bodyCount(), bodiesBefore - 1);
  // The ground heard the first box at most once (not at all when it destroyed itself before
  // the ground's turn) and the late box exactly once.
  int fromBox = 0;
  int fromLate = 0;
  for (const auto& e : LogOf(ground).entries) {
    (e.collision.gameObject == &late ? fromLate : fromBox) += 1;
  }
  EXPECT_LE(fromBox, 1);
  if (removal == Removal::DeferredSelf) {
    EXPECT_EQ(fromBox, 1);
  }
  EXPECT_EQ(fromLate, 1);
  EXPECT_NEAR(late.transform().position().y, 1.0f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Removals, DestroyInCallbackTest,
                         testing::Values(Removal::DeferredSelf, Removal::ImmediateSelf,
                                         Removal::ImmediateOther));

// How the mover and the trigger are simulated.
struct TriggerCase {
  const char* name;
  bool moverHasBody;
  BodyType mover;
  bool triggerHasBody;
  BodyType trigger;
};

void PrintTo(const TriggerCase& tc, std::ostream* os) {
  *os << tc.name;
}

class TriggerPairTest : public testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerPairTest, EnterFiresOncePerOverlapOnBothSides) {
  const TriggerCase& tc = GetParam();
  Application app;
  BoxSetup triggerSetup;
  triggerSetup.name = "coin";
  triggerSetup.tag = "Coin";
  triggerSetup.hasBody = tc.triggerHasBody;
  triggerSetup.type = tc.trigger;
  triggerSetup.trigger = true;
  triggerSetup.gravityScale = 0;
  GameObject& coin = SpawnBox(app, triggerSetup);
  BoxSetup moverSetup;
  moverSetup.name = "mover";
  moverSetup.tag = "Player";
  moverSetup.position = {-3, 0};
  moverSetup.hasBody = tc.moverHasBody;
  moverSetup.type = tc.mover;
  moverSetup.gravityScale = 0;
  GameObject& mover = SpawnBox(app, moverSetup);

  // Across the coin and back: two separate overlaps, each lasting many steps.
  auto pass = [&](Vec2 velocity) {
    if (tc.moverHasBody) {
      BodyOf(mover).SetVelocity(velocity);
      StepPhysics(app, 50);
    } else {
      for (int i = 0; i < 50; ++i) {
        Vec3 p = mover.transform().position();
        mover.transform().SetPosition({p.x + velocity.x * 0.02f, p.y, 0});
        StepPhysics(app, 1);
      }
    }
  };
  pass({6, 0});
  EXPECT_GT(mover.transform().position().x, 2.5f);
  ASSERT_EQ(LogOf(coin).Triggers(), 1);
  ASSERT_EQ(LogOf(mover).Triggers(), 1);
  EXPECT_EQ(LogOf(coin).entries[0].otherTag, "Player");
  EXPECT_EQ(LogOf(mover).entries[0].otherTag, "Coin");
  pass({-6, 0});
  EXPECT_EQ(LogOf(coin).Triggers(), 2);
  EXPECT_EQ(LogOf(mover).Triggers(), 2);
  EXPECT_EQ(LogOf(coin).Collisions() + LogOf(mover).Collisions(), 0);
  EXPECT_FALSE(LogOf(coin).entries[0].worldLocked);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TriggerPairTest,
                         testing::Values(TriggerCase{"DynamicIntoKinematic", true,
                                                     BodyType::Dynamic, true, BodyType::Kinematic},
                                         TriggerCase{"KinematicIntoKinematic", true,
                                                     BodyType::Kinematic, true,
                                                     BodyType::Kinematic},
                                         TriggerCase{"KinematicIntoBareCollider", true,
                                                     BodyType::Kinematic, false, BodyType::Static},
                                         TriggerCase{"MovedBareColliderIntoStatic", false,
                                                     BodyType::Static, true, BodyType::Static}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorldTest, OverlapGoingOnWhileABodyChangesTypeDoesNotBeginAgain) {
  Application app;
  BoxSetup setup;
  setup.name = "zone";
  setup.tag = "Zone";
  setup.size = {3, 3};
  setup.type = BodyType::Kinematic;
  setup.trigger = true;
  GameObject& zone = SpawnBox(app, setup);
  setup.name = "block";
  setup.tag = "Block";
  setup.size = {1, 1};
  setup.trigger = false;
  setup.gravityScale = 0;
  GameObject& block = SpawnBox(app, setup);
  StepPhysics(app, 5);
  ASSERT_EQ(LogOf(zone).Triggers(), 1);

  // Our own overlap test hands the pair to Box2D, and Box2D hands it back.
  for (BodyType type : {BodyType::Dynamic, BodyType::Kinematic, BodyType::Dynamic}) {
    BodyOf(block).SetBodyType(type);
    StepPhysics(app, 5);
    EXPECT_EQ(LogOf(zone).Triggers(), 1);
    EXPECT_EQ(LogOf(block).Triggers(), 1);
  }

  // Leaving and coming back is a new overlap.
  BodyOf(block).SetPosition({10, 0});
  StepPhysics(app, 2);
  BodyOf(block).SetPosition({0, 0});
  StepPhysics(app, 2);
  EXPECT_EQ(LogOf(zone).Triggers(), 2);
}

TEST(PhysicsWorldTest, CoinOnSlidingKinematicBlockTellsCoinBlockAndToucher) {
  Application app;
  GameObject& block = app.Spawn("block", [](GameObject& o) {
    o.SetTag("Block");
    o.transform().SetPosition({-4, 0, 0});
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.SetBodyType(BodyType::Kinematic);
    o.AddComponent<BoxCollider2D>();
    o.AddComponent<ContactLog>();
    GameObject& coin = o.CreateChild("coin");
    coin.SetTag("Coin");
    coin.transform().SetLocalPosition({0, 1, 0});
    auto& trigger = coin.AddComponent<BoxCollider2D>();
    trigger.SetSize({0.5f, 0.5f});
    trigger.SetTrigger(true);
    coin.AddComponent<ContactLog>();
  });
  // Stands in the coin's path but not the block's.
  BoxSetup toucher;
  toucher.name = "player";
  toucher.tag = "Player";
  toucher.position = {0, 1.3f};
  toucher.size = {0.5f, 0.5f};
  toucher.type = BodyType::Kinematic;
  GameObject& player = SpawnBox(app, toucher);
  GameObject& coin = *block.FindChild("coin");

  BodyOf(block).SetVelocity({4, 0});
  StepPhysics(app, 100);

  EXPECT_GT(block.transform().position().x, 3.5f);
  // The coin rides the block.
  EXPECT_NEAR(coin.transform().position().x, block.transform().position().x, 1e-4f);
  EXPECT_EQ(coin.GetComponent<Collider2D>()->attachedRigidbody(), &BodyOf(block));
  ASSERT_EQ(LogOf(player).Triggers(), 1);
  EXPECT_EQ(LogOf(player).entries[0].otherTag, "Coin");
  ASSERT_EQ(LogOf(coin).Triggers(), 1);
  EXPECT_EQ(LogOf(coin).entries[0].otherTag, "Player");
  // The block owns the body the coin is a shape of, so it hears about it too.
  ASSERT_EQ(LogOf(block).Triggers(), 1);
  EXPECT_EQ(LogOf(block).entries[0].otherTag, "Player");
  EXPECT_EQ(LogOf(player).Collisions(), 0);
}

// Overlaps that begin in the same step are told in the order their colliders woke, wherever the
// colliders lie in memory: here they wake in falling address order.
TEST(PhysicsWorldTest, TriggerOverlapsBegunTogetherAreToldInTheOrderTheCollidersWoke) {
  Application app;
  BoxSetup zoneSetup;
  zoneSetup.name = "zone";
  zoneSetup.size = {40, 4};
  zoneSetup.type = BodyType::Kinematic;
  zoneSetup.trigger = true;
  SpawnBox(app, zoneSetup);
  std::vector<std::string> told;
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 6; ++i) {
    BoxSetup setup;
    setup.name = "box" + std::to_string(i);
    setup.position = {-15.0f + 6.0f * static_cast<float>(i), 0};
    setup.type = BodyType::Kinematic;
    GameObject& box = SpawnBox(app, setup, [&told](GameObject& o) {
      o.SetActive(false);
      o.GetComponent<ContactLog>()->react = [&told](ContactLog& log) {
        told.push_back(log.gameObject().name());
      };
    });
    boxes.push_back(&box);
  }
  std::sort(boxes.begin(), boxes.end(), [](GameObject* a, GameObject* b) {
    return std::less<>()(b->GetComponent<Collider2D>(), a->GetComponent<Collider2D>());
  });
  std::vector<std::string> woke;
  for (GameObject* box : boxes) {
    box->SetActive(true);
    woke.push_back(box->name());
  }
  StepPhysics(app, 2);
  EXPECT_EQ(told, woke);
}

}  // namespace
