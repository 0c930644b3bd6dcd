// Application::ChangeScreen: the new screen is the application's at once, and every component
// created so far hears of it once, objects depth first in creation order, whether its object is
// active or not; one not yet created (its object never active) reads the new screen when it
// wakes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/Application.h"

namespace engine {
namespace {

using fixture::Log;
using fixture::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Screen kTall{1080, 2340, {0, 80, 1080, 2200}};

// Three objects: a parent with a child (the child's component made first, told after its
// parent's), a hidden one that woke before it was hidden, and one hidden from its birth.
class ChangeScreenTest : public ::testing::Test {
 protected:
  ChangeScreenTest() {
    app_.Spawn("parent", [&](GameObject& o) {
      o.CreateChild("child").AddComponent<Recorder>(log_, "child");
      o.AddComponent<Recorder>(log_, "parent");
    });
    hidden_ =
        &app_.Spawn("hidden", [&](GameObject& o) { o.AddComponent<Recorder>(log_, "hidden"); });
    hidden_->SetActive(false);
    app_.Spawn("unborn", [&](GameObject& o) {
      o.SetActive(false);
      o.AddComponent<Recorder>(log_, "unborn");
    });
    log_.clear();
  }

  Log log_;  // outlives the application, whose components write to it as they go
  Application app_;
  GameObject* hidden_ = nullptr;
};

TEST_F(ChangeScreenTest, TellsEveryComponentCreatedSoFarOnceInHierarchyOrder) {
  app_.ChangeScreen(kTall);
  EXPECT_EQ(app_.screen(), kTall);
  EXPECT_THAT(log_, ElementsAre("parent.OnScreenChanged", "child.OnScreenChanged",
                                "hidden.OnScreenChanged"));
}

TEST_F(ChangeScreenTest, TheSameScreenAgainIsNoChange) {
  app_.ChangeScreen(app_.screen());
  EXPECT_THAT(log_, IsEmpty());
  app_.ChangeScreen(kTall);
  log_.clear();
  app_.ChangeScreen(kTall);
  EXPECT_THAT(log_, IsEmpty());
  // A safe area alone is a change.
  Screen notch = kTall;
  notch.safeArea.height -= 40;
  app_.ChangeScreen(notch);
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(ChangeScreenTest, AComponentDestroyedByAnEarlierOneIsNotTold) {
  class Destroyer : public Component {
   public:
    GameObject* target = nullptr;

   protected:
    void OnScreenChanged() override { app().DestroyImmediate(*target); }
  };
  auto& destroyer = app_.Spawn("destroyer", [](GameObject& o) { o.AddComponent<Destroyer>(); });
  GameObject& late =
      app_.Spawn("late", [&](GameObject& o) { o.AddComponent<Recorder>(log_, "late"); });
  destroyer.GetComponent<Destroyer>()->target = &late;
  log_.clear();
  app_.ChangeScreen(kTall);
  EXPECT_THAT(log_, ElementsAre("parent.OnScreenChanged", "child.OnScreenChanged",
                                "hidden.OnScreenChanged", "late.OnDisable", "late.OnDestroy"));
}

}  // namespace
}  // namespace engine
