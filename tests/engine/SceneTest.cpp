// Templates and their copies, scene loading with objects kept across loads, the lookups and
// objects marked for destruction, the single-instance rule (and a missing instance the caller
// needs) and class-level state that a new application starts fresh.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Recorder.h"
#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace engine {
namespace {

using fixture::Count;
using fixture::Log;
using fixture::Recorder;

// Compares with a tolerance of 1e-4 on each axis, because positions that pass through a rotation
// and a scale pick up small float errors that an exact comparison would report as failures.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Tells whether Awake ran and what it could see. widthAtAwake stays 0 until Awake copies width, so
// 0 means the object was not born, and 2 or 5 means the width was set before birth.
class Size : public Component {
 public:
  float width = 1;
  float widthAtAwake = 0;

 protected:
  void Awake() override { widthAtAwake = width; }
};

// Makes a new template on each call, so a Modify in one test cannot reach another. Its width of 2
// differs from the default of 1, which lets a test tell that the build function really ran on the
// copy.
TemplateOf<Size> SizedTemplate() {
  return TemplateOf<Size>("Block", [](GameObject& root) {
    root.AddComponent<Size>().width = 2;
    root.CreateChild("top").transform().SetLocalPosition({0, 1, 0});
  });
}

TEST(TemplateTest, ModifyReachesLaterCopiesAndThePreview) {
  Application app;
  TemplateOf<Size> tmpl = SizedTemplate();
  // The preview is asked for before Modify on purpose: a preview kept from here with width 2 would
  // then fail the check for 5 further down.
  EXPECT_EQ(tmpl.Preview(app).GetComponent<Size>()->width, 2);
  Size& before = app.Instantiate(tmpl);

  Template shared = tmpl;  // a handle on the same asset
  shared.Modify([](GameObject& root) { root.GetComponent<Size>()->width = 5; });
  Size& after = app.Instantiate(tmpl);

  // A copy owns its values once made, so the one instantiated before Modify keeps 2 while the
  // later one gets 5.
  EXPECT_EQ(before.width, 2);
  EXPECT_EQ(after.width, 5);
  EXPECT_EQ(after.widthAtAwake, 5) << "changes apply before the copy is born";
  EXPECT_EQ(after.gameObject().name(), "Block");
  ASSERT_NE(after.gameObject().FindChild("top"), nullptr);
  GameObject& preview = tmpl.Preview(app);
  EXPECT_EQ(preview.GetComponent<Size>()->width, 5);
  EXPECT_FALSE(preview.IsBorn());
  EXPECT_EQ(preview.GetComponent<Size>()->widthAtAwake, 0) << "a preview never awakes";
  EXPECT_EQ(app.FindObject("Block"), &before.gameObject()) << "the preview is not in the scene";
}

// The parent is moved, turned and scaled so that world and local values differ. If a positive turn
// takes x to y, world (3, 4, 0) is (-7, 4, 0) from the parent, (4, 7, 0) after undoing the 90
// degrees and (2, 3.5, 0) after halving. Taking the given placement as local would fail the
// checks.
TEST(TemplateTest, InstantiatePlacesTheCopyInWorldSpaceUnderAParent) {
  Application app;
  GameObject& parent = app.CreateObject("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 0, 90});
  parent.transform().SetLocalScale({2, 2, 1});

  Size& copy = app.Instantiate(SizedTemplate(), {3, 4, 0}, {0, 0, 30}, &parent);
  GameObject& o = copy.gameObject();
  EXPECT_EQ(o.parent(), &parent);
  EXPECT_TRUE(o.IsBorn());
  ExpectNear(o.transform().position(), {3, 4, 0});
  EXPECT_NEAR(o.transform().eulerAngles().z, 30, 1e-4f);
  ExpectNear(o.transform().localPosition(), parent.transform().InverseTransformPoint({3, 4, 0}));
}

// Without a placement the template's own values are local ones. Under the parent the child keeps
// the local position (0, 3, 0) and angle 15, although the parent's offset and turn put it
// elsewhere in the world.
TEST(TemplateTest, InstantiateWithoutAPlacementKeepsTheTemplatesOwn) {
  Application app;
  Template placed("Placed", [](GameObject& root) {
    root.transform().SetLocalPosition({0, 3, 0});
    root.transform().SetLocalEulerAngles({0, 0, 15});
  });
  GameObject& loose = app.Instantiate(placed);
  ExpectNear(loose.transform().position(), {0, 3, 0});
  EXPECT_NEAR(loose.transform().eulerAngles().z, 15, 1e-4f);

  GameObject& parent = app.CreateObject("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 0, 90});
  GameObject& child = app.Instantiate(placed, &parent);
  ExpectNear(child.transform().localPosition(), {0, 3, 0});
  ExpectNear(child.transform().localEulerAngles(), {0, 0, 15});
}

// Spawn runs its build function before the holder is born, so a copy made inside it has to wait
// too. The pointer is carried out of the lambda to check the same copy on both sides of that
// moment.
TEST(TemplateTest, CopyUnderAParentBeingBuiltIsBornWithIt) {
  Application app;
  Size* copy = nullptr;
  app.Spawn("holder", [&](GameObject& holder) {
    copy = &app.Instantiate(SizedTemplate(), &holder);
    EXPECT_FALSE(copy->gameObject().IsBorn());
  });
  EXPECT_TRUE(copy->gameObject().IsBorn());
  EXPECT_EQ(copy->widthAtAwake, 2);
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.RegisterScene("Game", [this](Application& a) {
      ++builds;
      a.Spawn("board", [this](GameObject& o) { o.AddComponent<Recorder>(log, "board"); });
    });
    // Builds the scene at once, so every test starts with a board and with builds at 1. A count of
    // 2 later therefore means exactly one more load.
    app.LoadSceneNow("Game");
  }

  // Declared before app because members are destroyed in reverse order: the recorders hold on to
  // this log, and it must outlive the application that owns them.
  Log log;
  Application app;
  int builds = 0;
};

TEST_F(SceneTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  // A Ref turns false once its object is destroyed, so the old board can be tested after the load,
  // when a plain pointer would dangle.
  Ref<GameObject> oldBoard(app.FindObject("board"));
  ASSERT_TRUE(oldBoard);
  app.StepFrame();
  log.clear();

  app.LoadScene("Game");
  EXPECT_TRUE(oldBoard) << "nothing changes before the frame ends";
  app.StepFrame();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(oldBoard);
  // The old board still gets its Update in the frame that asked for the load, and is torn down
  // before the new one awakes. The new board's Start is absent here because it comes with the next
  // frame, as the count below checks.
  EXPECT_EQ(log, (Log{"board.Update", "board.OnDisable", "board.OnDestroy", "board.Awake",
                      "board.OnEnable"}));
  GameObject* newBoard = app.FindObject("board");
  ASSERT_NE(newBoard, nullptr);
  EXPECT_TRUE(newBoard->IsBorn());
  EXPECT_EQ(app.ActiveSceneName(), "Game");
  app.StepFrame();
  EXPECT_EQ(Count(log, "board.Start"), 1);
}

TEST_F(SceneTest, KeptObjectsSurviveALoad) {
  GameObject& keeper = app.Spawn("keeper", [this](GameObject& o) {
    o.CreateChild("part").AddComponent<Recorder>(log, "part");
  });
  app.KeepAcrossLoads(*keeper.FindChild("part"));  // marks the whole tree from its root
  Ref<GameObject> keeperRef(&keeper);
  app.LoadScene("Game");
  app.StepFrames(2);
  EXPECT_TRUE(keeperRef);
  EXPECT_EQ(Count(log, "part.OnDestroy"), 0);
  EXPECT_EQ(Count(log, "part.Awake"), 1);
  // The two roots are the kept tree and the board of the newly built scene.
  EXPECT_EQ(app.roots().size(), 2u);
}

// Claims the instance in Awake and gives it up in OnDestroy. enabledOnce records whether the
// component got as far as OnEnable, which a refused second copy must not.
class Manager : public Component, public SingleInstance<Manager> {
 public:
  bool enabledOnce = false;

 protected:
  void Awake() override { ClaimInstance(this); }
  void OnEnable() override { enabledOnce = true; }
  void OnDestroy() override { ReleaseInstance(this); }
};

TEST(SingleInstanceTest, SecondCopyDestroysItsOwnObject) {
  Application app;
  Manager& first = app.CreateObject("first").AddComponent<Manager>();
  GameObject& second = app.CreateObject("second");
  Manager& extra = second.AddComponent<Manager>();
  Ref<GameObject> secondRef(&second);

  EXPECT_EQ(Manager::Instance(), &first);
  // The extra component is read before the frame is stepped, since its object is only marked at
  // this point and the reference is dead once StepFrame has removed it.
  EXPECT_FALSE(extra.enabledOnce);
  EXPECT_TRUE(second.IsDestroyRequested());
  app.StepFrame();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Manager::Instance(), &first);
}

TEST(SingleInstanceTest, DestroyedInstanceCountsAsNone) {
  Application app;
  GameObject& first = app.CreateObject("first");
  first.AddComponent<Manager>();
  app.Destroy(first);
  app.StepFrame();
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager& next = app.CreateObject("next").AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &next);
  EXPECT_TRUE(next.enabledOnce);
}

// Values are changed and a handler is subscribed under the first application, then read under the
// second: gameCount must be back at 3 rather than 7, and raising the event must not reach the old
// handler.
TEST(ClassLevelTest, NewApplicationStartsEveryValueFresh) {
  static ClassLevel<int> gameCount(3);
  static ClassLevel<Event<>> died;
  Application first;
  first.CreateObject("manager").AddComponent<Manager>();
  *gameCount = 7;
  int calls = 0;
  died->Subscribe([&] { ++calls; });

  // The old application is still alive: the new one must not see its state all the same.
  Application second;
  EXPECT_EQ(*gameCount, 3);
  EXPECT_EQ(Manager::Instance(), nullptr);
  died->Raise();
  EXPECT_EQ(calls, 0);
}

// Every lookup by name, tag or component type: an object marked for destruction is not found
// from the moment Destroy is asked, and a live twin later in the scene is found instead.
class Marker : public Component {};

struct LookupCase {
  const char* name;
  std::function<std::vector<const GameObject*>(const Application&)> find;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter, so a failure shows
// the lookup's name instead of the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

// Turns a single result into a list, with null as the empty list, so that lookups returning one
// object and those returning many can be compared in the same way.
std::vector<const GameObject*> Found(const GameObject* o) {
  return o ? std::vector<const GameObject*>{o} : std::vector<const GameObject*>{};
}

class LookupTest : public testing::TestWithParam<std::tuple<LookupCase, bool>> {};

TEST_P(LookupTest, SkipsObjectsMarkedForDestruction) {
  const auto& [lookup, underALiveParent] = GetParam();
  Application app;
  auto twin = [](GameObject& o) {
    o.SetTag("Target");
    o.AddComponent<Marker>();
  };
  // Made first, so the dying object comes before the live one in scene order whether it hangs
  // under the holder or stands at the root. A lookup that returns one object must therefore find
  // the dying one until it is marked.
  GameObject& holder = app.CreateObject("holder");
  GameObject& dying = underALiveParent ? holder.CreateChild("Target") : app.CreateObject("Target");
  twin(dying);
  GameObject& live = app.Spawn("Target", twin);

  std::vector<const GameObject*> both{&dying, &live};
  const auto before = lookup.find(app);
  EXPECT_EQ(before, (lookup.name == std::string("FindComponents")
                         ? both
                         : std::vector<const GameObject*>{&dying}));
  app.Destroy(dying);
  EXPECT_EQ(lookup.find(app), Found(&live)) << "in the frame of the Destroy";
  app.StepFrame();
  EXPECT_EQ(lookup.find(app), Found(&live)) << "after it";
  app.Destroy(live);
  EXPECT_EQ(lookup.find(app), Found(nullptr));
}

std::vector<const GameObject*> OwnersOf(const std::vector<Marker*>& markers) {
  std::vector<const GameObject*> out;
  for (const Marker* m : markers) out.push_back(&m->gameObject());
  return out;
}

// Lookups by type are kept between changes; each kind of change must be seen by the next one.
TEST(KeptLookups, FollowEveryChangeOfTheHierarchy) {
  Application app;
  GameObject& a = app.CreateObject("a");
  GameObject& b = app.CreateObject("b");
  a.AddComponent<Marker>();
  auto owners = [&app] { return OwnersOf(app.FindComponents<Marker>()); };
  using Owners = std::vector<const GameObject*>;
  EXPECT_EQ(owners(), Owners{&a});
  b.AddComponent<Marker>();
  EXPECT_EQ(owners(), (Owners{&a, &b})) << "a component added";
  GameObject& child = b.CreateChild("child");
  child.AddComponent<Marker>();
  EXPECT_EQ(owners(), (Owners{&a, &b, &child})) << "a child made";
  b.SetParent(&a);
  // The order is parent before child, then root by root, so this move changes the tree but not the
  // list.
  EXPECT_EQ(owners(), (Owners{&a, &b, &child})) << "moved under a: still after a";
  child.SetParent(nullptr);
  EXPECT_EQ(owners(), (Owners{&a, &b, &child})) << "moved to the root, last";
  // The child was moved out to the root just before, so it is not destroyed along with b.
  app.DestroyImmediate(b);
  EXPECT_EQ(owners(), (Owners{&a, &child})) << "destroyed at once";
  app.Destroy(a);
  EXPECT_EQ(owners(), Owners{&child}) << "marked for destruction";
  EXPECT_EQ(app.FindComponent<Marker>(), child.GetComponent<Marker>());
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, LookupTest,
    testing::Combine(
        testing::Values(
            LookupCase{"FindObject",
                       [](const Application& a) { return Found(a.FindObject("Target")); }},
            LookupCase{"FindWithTag",
                       [](const Application& a) { return Found(a.FindWithTag("Target")); }},
            LookupCase{"FindComponent",
                       [](const Application& a) {
                         const Marker* m = a.FindComponent<Marker>();
                         return Found(m ? &m->gameObject() : nullptr);
                       }},
            LookupCase{"FindComponents",
                       [](const Application& a) { return OwnersOf(a.FindComponents<Marker>()); }}),
        testing::Bool()),
    [](const auto& info) {
      // Joins both parameters into a unique test name without spaces, such as FindObjectAtTheRoot.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "UnderALiveParent" : "AtTheRoot");
    });

}  // namespace
}  // namespace engine
