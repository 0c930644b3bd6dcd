// Looking components up by type: a final class is told by its exact type, any other by a cast,
// and both find what a cast would find.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace engine {
namespace {

struct Shape : Component {};
struct Circle final : Shape {};
struct Square : Shape {};
struct Tag final : Component {};

TEST(ComponentAsTest, FindsWhatACastFinds) {
  Application app;
  GameObject& o = app.CreateObject("o");
  Square& square = o.AddComponent<Square>();
  Circle& circle = o.AddComponent<Circle>();
  // A base class matches its first derived component; a final class only itself.
  EXPECT_EQ(o.GetComponent<Shape>(), &square);
  EXPECT_EQ(o.GetComponent<Circle>(), &circle);
  EXPECT_EQ(o.GetComponent<Tag>(), nullptr);
  EXPECT_EQ(o.GetComponentsInChildren<Circle>().size(), 1u);
  const Component* asComponent = &circle;
  EXPECT_EQ(ComponentAs<const Circle>(asComponent), &circle);
  EXPECT_EQ(ComponentAs<const Tag>(asComponent), nullptr);
  EXPECT_EQ(ComponentAs<Circle>(static_cast<Component*>(&square)), nullptr);
  EXPECT_EQ(ComponentAs<Circle>(static_cast<Component*>(nullptr)), nullptr);
  Tag& tag = o.AddComponent<Tag>();
  EXPECT_EQ(o.GetComponent<Tag>(), &tag);
}

}  // namespace
}  // namespace engine
