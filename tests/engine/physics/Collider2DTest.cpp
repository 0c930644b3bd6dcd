// Colliders: where their shape sits (size, offset, scale, child of a body), which body they
// join, world bounds, and bad sizes.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "engine/physics/Collider2D.h"

namespace {

using namespace physics_test;

TEST(Collider2DTest, ChildColliderIsAShapeOfTheParentBodyAndMovesWithIt) {
  Application app;
  // The floor lies only under the child's shape: the body can only rest on it through the child.
  app.Spawn("ledge", [](GameObject& o) {
    o.SetTag("Ground");
    o.transform().SetPosition({3, 0, 0});
    o.AddComponent<BoxCollider2D>().SetSize({2, 1});
  });
  // The body has no shape of its own and sits at x = 0, while the ledge spans x from 2 to 4.
  GameObject& body = app.Spawn("block", [](GameObject& o) {
    o.transform().SetPosition({0, 4, 0});
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<ContactLog>();
    GameObject& foot = o.CreateChild("foot");
    foot.transform().SetLocalPosition({3, -1, 0});
    foot.AddComponent<BoxCollider2D>();
    foot.AddComponent<ContactLog>();
  });
  GameObject& foot = *body.FindChild("foot");
  Collider2D& footCollider = *foot.GetComponent<Collider2D>();
  // A collider on a child joins the nearest body above it, even though the child has no
  // Rigidbody2D itself.
  EXPECT_EQ(footCollider.attachedRigidbody(), &BodyOf(body));
  EXPECT_EQ(BodyOf(body).attachedColliders().size(), 1u);

  app.StepSeconds(3);
  // Foot centre rests at 1.0 (floor top 0.5), the body one unit above it.
  EXPECT_NEAR(foot.transform().position().y, 1.0f, 0.03f);
  EXPECT_NEAR(body.transform().position().y, 2.0f, 0.03f);
  // The y of the bounds is the lower edge: the centre at 1.0 minus half the height, which is the
  // top of the ledge.
  EXPECT_NEAR(footCollider.bounds().y, 0.5f, 0.03f);
  // The contact reaches the collider's object and the body's object.
  ASSERT_EQ(LogOf(foot).Collisions(), 1);
  ASSERT_EQ(LogOf(body).Collisions(), 1);
  EXPECT_EQ(LogOf(body).entries[0].otherTag, "Ground");
  EXPECT_EQ(LogOf(body).entries[0].collision.otherCollider, &footCollider);
}

// The resting height is 0.5 plus half the scaled height minus the scaled y offset. For
// "ScaledOffset" that is 0.5 + 1 - 1 = 0.5.
struct RestCase {
  const char* name;
  Vec2 size;
  Vec2 offset;
  Vec3 scale;
  float restingY;  // of the object, on a floor whose top is at 0.5
};

// GoogleTest picks this overload up by its name and prints the case's name when a test fails,
// instead of the raw bytes of the struct.
void PrintTo(const RestCase& rc, std::ostream* os) {
  *os << rc.name;
}

class RestingHeightTest : public testing::TestWithParam<RestCase> {};

TEST_P(RestingHeightTest, FollowsSizeOffsetAndScale) {
  const RestCase& rc = GetParam();
  Application app;
  SpawnGround(app);
  GameObject& box = app.Spawn("box", [&](GameObject& o) {
    o.transform().SetPosition({0, 4, 0});
    o.transform().SetLocalScale(rc.scale);
    o.AddComponent<Rigidbody2D>();
    // Passing a definition gives the collider its size and offset from the start, instead of
    // changing a default shape afterwards.
    BoxCollider2DDef def;
    def.size = rc.size;
    def.offset = rc.offset;
    o.AddComponent<BoxCollider2D>(def);
  });
  app.StepSeconds(3);
  EXPECT_NEAR(box.transform().position().y, rc.restingY, 0.03f);
}

// In "Offset" the shape sits one unit above the object, so the object itself comes to rest below
// the floor's top. "Mirrored" shows that a negative scale counts by its magnitude. The lambda
// turns each name into a test name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Shapes, RestingHeightTest,
                         testing::Values(RestCase{"Unit", {1, 1}, {0, 0}, {1, 1, 1}, 1.0f},
                                         RestCase{"Tall", {1, 3}, {0, 0}, {1, 1, 1}, 2.0f},
                                         RestCase{"Offset", {1, 1}, {0, 1}, {1, 1, 1}, 0.0f},
                                         RestCase{"Scaled", {1, 1}, {0, 0}, {3, 2, 1}, 1.5f},
                                         RestCase{
                                             "ScaledOffset", {1, 1}, {0, 0.5f}, {1, 2, 1}, 0.5f},
                                         RestCase{"Mirrored", {1, 1}, {0, 0}, {-1, -1, 1}, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Collider2DTest, BoundsAreTheWorldBoxAroundTheTurnedScaledShape) {
  Application app;
  GameObject& o = app.Spawn("plank", [](GameObject& g) {
    g.transform().SetPosition({1, 1, 0});
    g.transform().SetLocalScale({2, 2, 1});
    g.transform().SetEulerAngles({0, 0, 90});
    BoxCollider2DDef def;
    def.size = {2, 1};
    def.offset = {0.5f, 0};
    g.AddComponent<BoxCollider2D>(def);
  });
  // The rectangle starts at its lowest corner: the centre (1, 2) minus half of the upright size
  // (2, 4) gives (0, 0).
  const Rect b = o.GetComponent<BoxCollider2D>()->bounds();
  // Size (4, 2) turned upright, centre (1, 1) + offset (1, 0) turned to (0, 1).
  EXPECT_NEAR(b.x, 0.0f, 1e-5f);
  EXPECT_NEAR(b.y, 0.0f, 1e-5f);
  EXPECT_NEAR(b.width, 2.0f, 1e-5f);
  EXPECT_NEAR(b.height, 4.0f, 1e-5f);
}

TEST(Collider2DTest, BareColliderFollowsItsTransform) {
  Application app;
  GameObject& shelf = SpawnGround(app);
  // Moves the floor through its transform alone. Its top is then at -2.5, and a unit box on it
  // rests at -2.
  shelf.transform().SetPosition({0, -3, 0});
  BoxSetup setup;
  setup.position = {0, 2};
  GameObject& box = SpawnBox(app, setup);
  app.StepSeconds(3);
  EXPECT_NEAR(box.transform().position().y, -2.0f, 0.03f);
  // The implicit static body isn't reported as a Rigidbody2D.
  EXPECT_EQ(shelf.GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
}

TEST(Collider2DTest, RigidbodyAddedAtRunTimeTakesOverTheCollider) {
  Application app;
  SpawnGround(app);
  BoxSetup setup;
  setup.hasBody = false;
  setup.position = {0, 3};
  GameObject& box = SpawnBox(app, setup);
  // Counted while the box still sits on an implicit static body. Adding a Rigidbody2D brings one
  // body and removes that one, so the total must stay the same.
  const int bodies = app.physics().bodyCount();
  app.StepSeconds(0.5);
  // An exact comparison, since a static body must not move at all.
  EXPECT_EQ(box.transform().position().y, 3.0f);

  Rigidbody2D& rb = box.AddComponent<Rigidbody2D>();
  EXPECT_EQ(box.GetComponent<Collider2D>()->attachedRigidbody(), &rb);
  EXPECT_EQ(app.physics().bodyCount(), bodies);  // the implicit static body went away
  app.StepSeconds(3);
  EXPECT_NEAR(box.transform().position().y, 1.0f, 0.03f);
}

TEST(Collider2DTest, TriggerTakesNoShareOfTheMass) {
  Application app;
  GameObject& o = app.Spawn("player", [](GameObject& g) {
    auto& rb = g.AddComponent<Rigidbody2D>();
    rb.SetMass(2);
    // Without gravity, the impulse is the only thing that sets the velocity.
    rb.SetGravityScale(0);
    g.AddComponent<BoxCollider2D>();
    BoxCollider2DDef sensor;
    sensor.size = {5, 5};
    sensor.isTrigger = true;
    g.AddComponent<BoxCollider2D>(sensor);
  });
  // An impulse of 4 on a mass of 2 gives a speed of 2. If the 5 by 5 sensor added mass of its own,
  // the result would be lower.
  BodyOf(o).AddForce({4, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(BodyOf(o).velocity().x, 2.0f, 1e-4f);
}

TEST(Collider2DTest, BadSizeIsReportedAndTheColliderStillWorks) {
  Application app;
  SpawnGround(app);
  // Capturing has to start before the spawn, because the size is set, and reported, while the box
  // is being built.
  testing::internal::CaptureStderr();
  BoxSetup setup;
  setup.name = "flat";
  setup.position = {0, 2};
  // Covers two bad values at once: a width of zero and a negative height.
  setup.size = {0, -1};
  GameObject& box = SpawnBox(app, setup);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PHYSICS:"), std::string::npos);
  EXPECT_NE(err.find("'flat'"), std::string::npos);
  app.StepSeconds(2);
  // A sliver of a box still lands on the floor.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
}

TEST(Collider2DTest, ScalingAnObjectReshapesItsColliderWithoutANewContact) {
  Application app;
  GameObject& ground = SpawnGround(app);
  BoxSetup setup;
  setup.tag = "Box";
  setup.position = {0, 1};
  GameObject& box = SpawnBox(app, setup);
  app.StepSeconds(1);
  // Makes sure the first contact has happened, so that the final count can only rise through a new
  // one.
  ASSERT_EQ(LogOf(ground).Collisions(), 1);
  // Growing sideways keeps it on the floor, touching all along.
  for (int i = 1; i <= 10; ++i) {
    box.transform().SetLocalScale({1 + 0.1f * static_cast<float>(i), 1, 1});
    // One physics step after each change, so that every new shape is simulated and a lost contact
    // would have the chance to be reported again.
    StepPhysics(app, 1);
  }
  // Ten steps of 0.1 bring the scale, and with it the width of the unit box, to 2.
  EXPECT_NEAR(box.GetComponent<BoxCollider2D>()->bounds().width, 2.0f, 1e-4f);
  EXPECT_NEAR(box.transform().position().y, 1.0f, 0.03f);
  EXPECT_EQ(LogOf(ground).Collisions(), 1);
}

}  // namespace
