// Local and world placement under a parent's position, rotation and scale, and reparenting.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// Builds small object hierarchies and checks how local placement turns into world placement and
// back. A shared helper writes local position, z rotation and scale, and this one compares vectors
// per axis with a tolerance that absorbs float rounding. The parameterized cases cover one parent,
// and the later tests cover two levels and changes of parent.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct Placement {
  Vec3 position;
  float rotation;  // degrees about z
  Vec3 scale;
};

void Place(Transform& t, const Placement& p) {
  t.SetLocalPosition(p.position);
  t.SetLocalEulerAngles({0, 0, p.rotation});
  t.SetLocalScale(p.scale);
}

// childWorld is worked out by hand from parent and childLocal, and name becomes the test's suffix.
struct ChildCase {
  const char* name;
  Placement parent;
  Vec3 childLocal;
  Vec3 childWorld;
};

class TransformChildTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(TransformChildTest, WorldValuesComposeWithTheParent) {
  const ChildCase& c = GetParam();
  Application app;
  GameObject& parent = app.CreateObject("parent");
  Place(parent.transform(), c.parent);
  Transform& child = parent.CreateChild("child").transform();
  // The child's own rotation and scale must not affect its own position, only its world angle and
  // scale.
  Place(child, {c.childLocal, 10, {1, 2, 1}});

  ExpectNear(child.position(), c.childWorld);
  // Turns about one axis add up, so a parent at 90 gives 100.
  EXPECT_NEAR(child.eulerAngles().z, c.parent.rotation + 10, 1e-4f);
  ExpectNear(child.lossyScale(), Scale(c.parent.scale, {1, 2, 1}));

  // Setting world values solves for the local ones.
  child.SetPosition({5, -3, 1});
  ExpectNear(child.position(), {5, -3, 1});
  child.SetEulerAngles({0, 0, 45});
  EXPECT_NEAR(child.eulerAngles().z, 45, 1e-4f);
  // A round trip through world space must return the same point, even under a scaled and turned
  // parent.
  ExpectNear(child.InverseTransformPoint(child.TransformPoint({2, 1, 0})), {2, 1, 0});
}

// The order is scale, rotate, then move. In "All", (1, 0) doubles to (2, 0), turns 90 degrees to
// (0, 2), and moves by (10, 5) to (10, 7).
INSTANTIATE_TEST_SUITE_P(
    Parents, TransformChildTest,
    ::testing::Values(ChildCase{"Identity", {{}, 0, {1, 1, 1}}, {1, 2, 3}, {1, 2, 3}},
                      ChildCase{"Moved", {{10, 0, 0}, 0, {1, 1, 1}}, {1, 2, 0}, {11, 2, 0}},
                      ChildCase{"Turned", {{}, 90, {1, 1, 1}}, {1, 0, 0}, {0, 1, 0}},
                      ChildCase{"Scaled", {{}, 0, {2, 3, 1}}, {1, 2, 0}, {2, 6, 0}},
                      ChildCase{"All", {{10, 5, 0}, 90, {2, 2, 1}}, {1, 0, 0}, {10, 7, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransformTest, GrandchildComposesThroughEveryParent) {
  Application app;
  GameObject& root = app.CreateObject("root");
  Place(root.transform(), {{1, 0, 0}, 90, {2, 2, 1}});
  GameObject& mid = root.CreateChild("mid");
  Place(mid.transform(), {{1, 0, 0}, 90, {1, 1, 1}});
  Transform& leaf = mid.CreateChild("leaf").transform();
  leaf.SetLocalPosition({1, 0, 0});
  // mid sits at (1, 2); turned 180 in all and scaled 2, leaf's (1, 0) lands 2 to the left.
  ExpectNear(mid.transform().position(), {1, 2, 0});
  ExpectNear(leaf.position(), {-1, 2, 0});
  EXPECT_NEAR(leaf.eulerAngles().z, 180, 1e-4f);
}

TEST(TransformTest, SetParentKeepsWorldValuesOrLocalOnes) {
  Application app;
  GameObject& parent = app.CreateObject("parent");
  Place(parent.transform(), {{10, 5, 0}, 90, {2, 2, 1}});
  GameObject& moving = app.CreateObject("moving");
  Place(moving.transform(), {{3, 4, 0}, 30, {4, 4, 1}});

  // By default the world placement stays and the local values are recomputed: world scale 4 under
  // a parent scaled 2 leaves local scale 2.
  moving.SetParent(&parent);
  EXPECT_EQ(moving.parent(), &parent);
  ExpectNear(moving.transform().position(), {3, 4, 0});
  EXPECT_NEAR(moving.transform().eulerAngles().z, 30, 1e-4f);
  ExpectNear(moving.transform().lossyScale(), {4, 4, 1});
  ExpectNear(moving.transform().localScale(), {2, 2, 1});

  moving.SetParent(nullptr);
  ExpectNear(moving.transform().position(), {3, 4, 0});
  // An object without a parent goes back to the end of the application's root list.
  EXPECT_EQ(app.roots().back().get(), &moving);
  EXPECT_TRUE(parent.children().empty());

  const Vec3 local = moving.transform().localPosition();
  // Passing false keeps the local values, so the object jumps in the world: local (3, 4) doubles
  // to (6, 8), turns to (-8, 6), and lands at (2, 11).
  moving.SetParent(&parent, false);
  ExpectNear(moving.transform().localPosition(), local);
  ExpectNear(moving.transform().position(), parent.transform().TransformPoint(local));
}

}  // namespace
}  // namespace engine
