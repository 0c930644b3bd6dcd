#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

// A button that is enabled but not interactable still catches the pointer, so it shields what lies
// beneath it.
bool CatchesPointer(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (dynamic_cast<const Button*>(c.get())) return true;
    if (const auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) {
      return true;
    }
  }
  return false;
}

// The nearest enabled button on `o` or its parents, as a press bubbles up from a button's icon.
Button* HandlerOf(GameObject& o) {
  for (GameObject* p = &o; p; p = p->parent()) {
    for (const auto& c : p->components()) {
      auto* button = dynamic_cast<Button*>(c.get());
      if (button && button->enabled()) return button;
    }
  }
  return nullptr;
}

}  // namespace

void UiSystem::Update() {
  const Input& input = app().input();
  // Most frames carry no pointer event and no key: nothing to look up.
  if (!input.IsPointerPressed() && !input.IsPointerReleased() && !input.IsAnyKeyPressed()) return;
  if (!IsActingSystem()) return;
  // An open service overlay (an ad, a dialog) holds the pointer and the keys.
  if (app().services().IsOverlayOpen()) return;
  ClickByKeys();
  if (!input.IsPointerPressed() && !input.IsPointerReleased()) return;
  if (input.IsPointerPressed()) {
    // A second press without a release seen (a lost pointer-up) drops the first one.
    Release(input.PointerPosition(), false);
    Press(input.PointerPosition());
  }
  // Comes after the press, so a tap that begins and ends within one frame still clicks.
  if (input.IsPointerReleased()) Release(input.PointerPosition(), true);
}

void UiSystem::ClickByKeys() {
  const Input& input = app().input();
  if (!input.IsAnyKeyPressed()) return;
  for (Button* b : app().FindComponents<Button>()) {
    const bool bound = std::any_of(b->keys.begin(), b->keys.end(),
                                   [&input](Key k) { return input.IsKeyPressed(k); });
    if (!bound || !b->IsClickable() || !IsReachable(app(), *b)) continue;
    b->Click();
    return;  // one key press, one button
  }
}

void UiSystem::OnDisable() {
  Release({}, false);
}

// The first running system found acts and the others stand by, so one tap is not handled twice.
bool UiSystem::IsActingSystem() const {
  for (const UiSystem* s : app().FindComponents<UiSystem>()) {
    if (s->IsRunning()) return s == this;
  }
  return false;
}

void UiSystem::Press(Vec2 screenPos) {
  Button* button = FindButtonAt(app(), screenPos);
  if (!button) return;
  pressed_ = button;
  button->BeginPress();
}

void UiSystem::Release(Vec2 screenPos, bool mayClick) {
  Ref<Button> button = pressed_;
  // Cleared before the handler runs, so if the handler disables this system, the Release called
  // from OnDisable finds nothing to end a second time.
  pressed_ = nullptr;
  if (!button) return;
  button->EndPress();
  // The release handler may have destroyed or disabled the button: look again.
  if (mayClick && button && FindButtonAt(app(), screenPos) == button.get()) {
    // FindButtonAt has just checked IsClickable, so the event is raised directly.
    button->onClick.Raise();
  }
}

GameObject* RaycastUi(const Application& app, Vec2 screenPos) {
  const auto canvases = CanvasesInDrawOrder(app);
  // Goes backwards through the drawing order, so a hit on a higher canvas ends the search; inside
  // a canvas the last hit of the walk wins.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    GameObject* top = nullptr;
    WalkCanvas(**it, [&](GameObject& o, const GroupState& groups) {
      if (groups.blocksRaycasts && CatchesPointer(o) && PlaceUi(o).rect.Contains(screenPos)) {
        top = &o;
      }
    });
    if (top) return top;
  }
  return nullptr;
}

Button* FindButtonAt(const Application& app, Vec2 screenPos) {
  GameObject* hit = RaycastUi(app, screenPos);
  Button* button = hit ? HandlerOf(*hit) : nullptr;
  // If the nearest enabled button is not clickable the result is null; the search does not go on
  // to a button further up or underneath.
  return button && button->IsClickable() ? button : nullptr;
}

// Several buttons may share an operation. A clickable one wins at once; otherwise NotInteractable
// is kept over NotActive in whichever order they come, so one hidden and one locked button report
// NotInteractable.
ButtonSearch SearchButtonByOperation(const Application& app, const std::string& operation) {
  ButtonSearch search;
  for (Button* b : app.FindComponents<Button>()) {
    if (b->operation != operation) continue;
    if (b->IsClickable()) return {b, ButtonLookup::Found};
    const Canvas* canvas = b->gameObject().GetComponentInParent<Canvas>();
    const bool shown =
        b->gameObject().IsActiveInHierarchy() && b->enabled() && (!canvas || canvas->enabled());
    if (shown) {
      search.result = ButtonLookup::NotInteractable;
    } else if (search.result == ButtonLookup::NotFound) {
      search.result = ButtonLookup::NotActive;
    }
  }
  return search;
}

Vec2 ButtonCentre(const Button& button) {
  const Rect r = PlaceUi(button.gameObject()).rect;
  return {r.x + r.width / 2, r.y + r.height / 2};
}

bool IsReachable(const Application& app, const Button& button) {
  return FindButtonAt(app, ButtonCentre(button)) == &button;
}

std::vector<std::string> PressableOperations(const Application& app) {
  std::vector<std::string> operations;
  for (Button* b : app.FindComponents<Button>()) {
    if (!b->operation.empty() && b->IsClickable()) operations.push_back(b->operation);
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(operations.begin(), operations.end());
  operations.erase(std::unique(operations.begin(), operations.end()), operations.end());
  return operations;
}

Button* FindButtonByOperation(const Application& app, const std::string& operation) {
  return SearchButtonByOperation(app, operation).button;
}

const char* ButtonLookupText(ButtonLookup result) {
  switch (result) {
    case ButtonLookup::Found:
      return "found";
    case ButtonLookup::NotFound:
      return "not found";
    case ButtonLookup::NotActive:
      return "not active";
    case ButtonLookup::NotInteractable:
      return "not interactable";
  }
  return "unknown";
}

}  // namespace engine
