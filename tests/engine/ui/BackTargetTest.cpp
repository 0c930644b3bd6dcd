// Which shown panel takes the back key: the one drawn on top, whether its target sits above its
// canvas or inside another canvas; hidden or disabled targets and uncovered screens take none.
#include <gtest/gtest.h>

#include <string>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/ui/BackTarget.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// A screen canvas with a panel drawn inside it, a machine whose canvas is its child, and a
// heads-up canvas above both that is no panel.
struct PanelScene {
  PanelScene() {
    app.Spawn("Screen", [&](GameObject& o) {
      screen = &o.AddComponent<Canvas>();
      GameObject& panel = o.CreateChild("Settings");
      settings = &panel.AddComponent<BackTarget>();
      panel.CreateChild("CloseButton");
    });
    app.Spawn("Machine", [&](GameObject& o) {
      machine = &o.AddComponent<BackTarget>();
      machineCanvas = &o.CreateChild("Canvas").AddComponent<Canvas>();
      machineCanvas->sortingOrder = 5;
    });
    app.Spawn("Hud", [&](GameObject& o) { o.AddComponent<Canvas>().sortingOrder = 9; });
  }

  Application app{uitest::OnScreen(640, 1136)};
  Canvas* screen = nullptr;
  Canvas* machineCanvas = nullptr;
  BackTarget* settings = nullptr;
  BackTarget* machine = nullptr;
};

struct TopCase {
  const char* name;
  bool settingsShown;
  bool machineShown;
  bool machineEnabled;
  int machineOrder;
  const char* top;  // "" = none
};

TEST(BackTarget, TheShownPanelDrawnOnTopTakesTheKey) {
  const TopCase cases[] = {
      {"machine over the screen's panel", true, true, true, 5, "Machine"},
      {"the screen's panel alone", true, false, true, 5, "Settings"},
      {"the machine alone", false, true, true, 5, "Machine"},
      {"nothing shown", false, false, true, 5, ""},
      {"a disabled target is no panel", true, true, false, 5, "Settings"},
      {"the machine drawn under the screen", true, true, true, -1, "Settings"},
  };
  for (const TopCase& c : cases) {
    SCOPED_TRACE(c.name);
    PanelScene scene;
    scene.settings->gameObject().SetActive(c.settingsShown);
    scene.machine->gameObject().SetActive(c.machineShown);
    scene.machine->SetEnabled(c.machineEnabled);
    scene.machineCanvas->sortingOrder = c.machineOrder;
    const BackTarget* top = TopBackTarget(scene.app);
    EXPECT_EQ(top ? top->gameObject().name() : std::string(), c.top);
  }
}

TEST(BackTarget, AHiddenCanvasHidesTheTargetAboveIt) {
  PanelScene scene;
  scene.settings->gameObject().SetActive(false);
  // The machine's object is shown but its only canvas is not: nothing of it is on screen.
  scene.machineCanvas->gameObject().SetActive(false);
  EXPECT_EQ(TopBackTarget(scene.app), nullptr);
}

}  // namespace
}  // namespace engine
