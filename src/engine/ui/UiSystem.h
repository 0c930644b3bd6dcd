// Turns the pointer into button presses and clicks. UiSystem is a component placed once in the
// scene (any object; it has no fields); every frame it reads app().input():
//   pointer pressed   the topmost button under the pointer is pressed (OnPointerDown), if clickable
//   pointer released  the pressed button is released (OnPointerUp), then clicked (onClick) if the
//                     pointer is still over it and it is still clickable
// "Topmost" follows drawing order: canvases by sortingOrder, later siblings over earlier ones,
// children over parents. What catches the pointer is any enabled Button or raycast-target Image
// outside groups that let raycasts through; the press goes to the nearest enabled Button on the
// caught object or its parents, so an image over a button blocks it and a button's own icon
// does not. A press and a release in the same frame make a tap. A key pressed this frame clicks
// the first clickable button bound to it (Button::keys) whose centre nothing covers. If several
// UiSystems exist, only the first running one in hierarchy order acts.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Application;
class Button;
class GameObject;

class UiSystem : public Component {
 public:
  // The button held down now, or null.
  Button* PressedButton() const { return pressed_.get(); }

 protected:
  void Update() override;
  // Releases a held button without a click, so its release handler still runs.
  void OnDisable() override;

 private:
  bool IsActingSystem() const;
  void Press(Vec2 screenPos);
  void Release(Vec2 screenPos, bool mayClick);
  void ClickByKeys();

  Ref<Button> pressed_;
};

// The topmost object under `screenPos` (screen pixels) that catches the pointer, or null.
GameObject* RaycastUi(const Application& app, Vec2 screenPos);
// The button a press at `screenPos` goes to, or null when what lies on top is not a clickable
// button.
Button* FindButtonAt(const Application& app, Vec2 screenPos);
// The centre of a button's rect, in screen pixels.
Vec2 ButtonCentre(const Button& button);
// Whether a press at the button's centre goes to the button: nothing covers it there.
bool IsReachable(const Application& app, const Button& button);

// Looking a button up by its operation, for the script runner's messages.
enum class ButtonLookup { Found, NotFound, NotActive, NotInteractable };

struct ButtonSearch {
  Button* button = nullptr;  // set only when Found
  ButtonLookup result = ButtonLookup::NotFound;
};

// The first clickable button bound to `operation`. Otherwise why not, by the closest miss:
// NotInteractable (shown but not clickable: the button or a group above it is not interactable,
// or a group lets raycasts through), NotActive (its object is inactive in the hierarchy, the
// component or its canvas is disabled), NotFound (no button has that operation).
ButtonSearch SearchButtonByOperation(const Application& app, const std::string& operation);
// The operations of every clickable button, sorted, each once: what a script can press now.
std::vector<std::string> PressableOperations(const Application& app);
// The clickable button bound to `operation`, else null.
Button* FindButtonByOperation(const Application& app, const std::string& operation);
// "found", "not found", "not active", "not interactable".
const char* ButtonLookupText(ButtonLookup result);

}  // namespace engine
