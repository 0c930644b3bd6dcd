// When a button counts as clickable, and what a programmatic click does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

// A button on a panel with a canvas group, on a canvas.
struct ButtonScene {
  // The pointers are filled in while the canvas is spawned and refer to objects that the
  // application owns. The click handler captures this, so a scene has to stay where it was built
  // and must not be copied or moved.
  ButtonScene() {
    app.Spawn("canvas", [&](GameObject& root) {
      canvas = &root.AddComponent<Canvas>();
      GameObject& panel = root.CreateChild("panel");
      group = &panel.AddComponent<CanvasGroup>();
      buttonObject = &panel.CreateChild("button");
      button = &buttonObject->AddComponent<Button>();
      button->operation = "StartGame";
      button->onClick.Subscribe([this] { ++clicks; });
    });
  }

  Application app;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  GameObject* buttonObject = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST(Button, ClickableOnlyWhenShownEnabledAndInteractable) {
  struct Case {
    const char* name;
    std::function<void(ButtonScene&)> change;
    bool clickable;
  };
  // Each entry makes its change to an otherwise clickable button. Fading a group to alpha 0 hides
  // the button from view but leaves it clickable.
  const Case cases[] = {
      {"as built", [](ButtonScene&) {}, true},
      {"faded out", [](ButtonScene& t) { t.group->alpha = 0; }, true},
      {"not interactable", [](ButtonScene& t) { t.button->interactable = false; }, false},
      {"component disabled", [](ButtonScene& t) { t.button->SetEnabled(false); }, false},
      {"object hidden", [](ButtonScene& t) { t.buttonObject->SetActive(false); }, false},
      {"parent hidden", [](ButtonScene& t) { t.app.FindObject("panel")->SetActive(false); }, false},
      {"canvas disabled", [](ButtonScene& t) { t.canvas->SetEnabled(false); }, false},
      {"group not interactable", [](ButtonScene& t) { t.group->interactable = false; }, false},
      {"group lets raycasts through", [](ButtonScene& t) { t.group->blocksRaycasts = false; },
       false},
      {"locking group disabled",
       [](ButtonScene& t) {
         // The lock is set first and the component disabled afterwards: a disabled group no longer
         // counts, so its lock has no effect.
         t.group->interactable = false;
         t.group->SetEnabled(false);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case keeps one change from carrying over into the next.
    ButtonScene scene;
    c.change(scene);
    EXPECT_EQ(c.clickable, scene.button->IsClickable());
    // A click from code goes through the same condition as IsClickable, so the handler runs once
    // or not at all.
    scene.button->Click();
    EXPECT_EQ(c.clickable ? 1 : 0, scene.clicks);
  }
}

TEST(Button, NotInteractableShowsTheDisabledTint) {
  ButtonScene scene;
  Button& button = *scene.button;
  // The argument and the button's own flag are combined: the normal tint needs both to be true,
  // and either one being false gives the disabled colour.
  EXPECT_EQ(Color::White(), button.TintColor(true));
  EXPECT_EQ(button.disabledColor, button.TintColor(false));
  button.interactable = false;
  EXPECT_EQ(button.disabledColor, button.TintColor(true));
}

}  // namespace
}  // namespace engine
