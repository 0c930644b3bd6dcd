// Code used the wrong way stops at once with a message naming what was wrong: an object put
// under itself or its own subtree, and a manager the caller needs that the scene lacks.
#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/SingleInstance.h"

namespace engine {
namespace {

struct LoopCase {
  const char* name;
  // Depth below the moved object of the parent it is given: 0 is the object itself.
  int depth;
  const char* message;
};

class SetParentLoopTest : public testing::TestWithParam<LoopCase> {};

TEST_P(SetParentLoopTest, StopsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const LoopCase& c = GetParam();
  EXPECT_DEATH(
      {
        Application app;
        GameObject& top = app.CreateObject("top");
        GameObject* below = &top;
        for (int i = 0; i < c.depth; ++i) below = &below->CreateChild("child" + std::to_string(i));
        top.SetParent(below);
      },
      c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SetParentLoopTest,
    testing::Values(LoopCase{"Itself", 0, "SetParent: \"top\" cannot go under itself"},
                    LoopCase{"Child", 1, "\"top\" cannot go under its own descendant \"child0\""},
                    LoopCase{"GrandChild", 3,
                             "\"top\" cannot go under its own descendant \"child2\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Moving under a former descendant is fine once it has left the subtree.
TEST(SetParentLoopTest, AFormerChildMayBecomeTheParent) {
  Application app;
  GameObject& top = app.CreateObject("top");
  GameObject& child = top.CreateChild("child");
  child.SetParent(nullptr);
  top.SetParent(&child);
  EXPECT_EQ(top.parent(), &child);
  EXPECT_EQ(child.parent(), nullptr);
}

class Needed : public Component, public SingleInstance<Needed> {
 protected:
  void Awake() override { ClaimInstance(this); }
  void OnDestroy() override { ReleaseInstance(this); }
};

TEST(RequiredInstanceTest, IsTheInstanceOrStopsNamingTheClass) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    Application app;
    Needed& made = app.CreateObject("manager").AddComponent<Needed>();
    EXPECT_EQ(&Needed::Required(), &made);
  }
  EXPECT_DEATH(
      {
        Application app;
        Needed::Required();
      },
      "programmer error: no engine::\\(anonymous namespace\\)::Needed in the scene");
}

}  // namespace
}  // namespace engine
