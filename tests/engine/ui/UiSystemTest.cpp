// Pointer presses, releases and clicks through the event system, what lies on top, and looking
// buttons up by operation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

using uitest::PlaceAtPixels;

// An event system and helpers to build canvases of buttons laid out in screen pixels
// (640x1136, scale 1) and to drive the pointer frame by frame.
struct UiScene {
  // The event system exists before any canvas or button a test adds, so tests only build the
  // interface. A test that needs another one has to spawn it itself.
  UiScene() {
    app.Spawn("eventSystem", [](GameObject& o) { o.AddComponent<UiSystem>(); });
  }

  // Returns the canvas object rather than the component, because buttons and images are parented
  // to the object; tests fetch the Canvas from it when they need to change it.
  GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    return app.Spawn(name,
                     [&](GameObject& o) { o.AddComponent<Canvas>().sortingOrder = sortingOrder; });
  }
  // B must be Button or derive from it. The name does three jobs: object name, operation for
  // lookups and the entry added to `clicked`, so two buttons sharing a name can't be told apart
  // there. `r` counts from the parent's top-left corner, which matches screen pixels only directly
  // under a canvas.
  template <class B = Button>
  B& MakeButton(GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = parent.CreateChild(name);
    PlaceAtPixels(o, r);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<B>();
    b.operation = name;
    // The name is captured by value since the handler outlives this call. It also holds `this`, so
    // the scene must stay where it was built while its buttons can still click.
    b.onClick.Subscribe([this, name] { clicked.push_back(name); });
    return b;
  }
  Image& MakeImage(GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = parent.CreateChild(name);
    PlaceAtPixels(o, r);
    return o.AddComponent<Image>();
  }

  // The input call only records the press; the frame step lets the event system act on it, so
  // checks can follow directly.
  void Down(Vec2 p) {
    app.input().PointerDown(p);
    app.StepFrame();
  }
  void Up(Vec2 p) {
    app.input().PointerUp(p);
    app.StepFrame();
  }
  // The press and the release fall in separate frames, unlike a tap whose two halves arrive within
  // one frame.
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }

  Application app;
  std::vector<std::string> clicked;
};

// Moves a face by (0, -5) while held, replacing the standard press handling.
class SinkingButton : public Button {
 public:
  // Must be set before the first press, as both handlers use it unchecked.
  RectTransform* face = nullptr;
  int downs = 0;
  int ups = 0;

 protected:
  // Does not call the base handler, so whatever the standard press does to the look is left out.
  void OnPointerDown() override {
    ++downs;
    face->SetAnchoredPosition(face->anchoredPosition() + Vec2{0, -5});
  }
  // Exactly undoes the move of the press. One press with one release leaves the face at rest,
  // while a lost or repeated release leaves it 5 off.
  void OnPointerUp() override {
    ++ups;
    face->SetAnchoredPosition(face->anchoredPosition() + Vec2{0, 5});
  }
};

using Names = std::vector<std::string>;

TEST(UiSystem, PressThenReleaseOverTheButtonClicksIt) {
  UiScene s;
  // The rect spans x 100 to 300 and y 100 to 180, so the press at (150, 120) and the release at
  // (290, 170) are both inside. The points differ on purpose: a click needs the same button, not
  // the same spot.
  Button& start = s.MakeButton(s.MakeCanvas("canvas"), "start", {100, 100, 200, 80});
  s.Down({150, 120});
  EXPECT_TRUE(start.IsPressed());
  EXPECT_EQ(&start, s.app.FindComponent<UiSystem>()->PressedButton());
  EXPECT_EQ(start.pressedColor, start.TintColor(true));
  EXPECT_TRUE(s.clicked.empty());
  s.Up({290, 170});
  EXPECT_FALSE(start.IsPressed());
  EXPECT_EQ(Color::White(), start.TintColor(true));
  EXPECT_EQ(Names{"start"}, s.clicked);
}

// Tries both halves: pressed inside and released outside, then pressed outside and released
// inside. Neither may click.
TEST(UiSystem, ReleaseOrPressOutsideTheButtonGivesNoClick) {
  UiScene s;
  Button& start = s.MakeButton(s.MakeCanvas("canvas"), "start", {100, 100, 200, 80});
  s.Down({150, 120});
  s.Up({400, 400});
  EXPECT_FALSE(start.IsPressed());
  s.Down({400, 400});
  EXPECT_FALSE(start.IsPressed());
  s.Up({150, 120});
  EXPECT_TRUE(s.clicked.empty());
}

TEST(UiSystem, PressAndReleaseInOneFrameIsATap) {
  UiScene s;
  s.MakeButton(s.MakeCanvas("canvas"), "start", {100, 100, 200, 80});
  // Both events are queued before the single step, so the button is never seen held between
  // frames, yet the click must still arrive.
  s.app.input().PointerDown({150, 120});
  s.app.input().PointerUp({150, 120});
  s.app.StepFrame();
  EXPECT_EQ(Names{"start"}, s.clicked);
}

TEST(UiSystem, TheTopmostThingUnderThePointerDecides) {
  struct Case {
    const char* name;
    std::function<void(UiScene&)> build;
    Vec2 tap;
    Names clicked;
  };
  // Spans 100 to 300 both ways, so the usual tap at (200, 200) lands in its middle.
  const Rect box{100, 100, 200, 200};
  const Case cases[] = {
      {"later sibling over earlier",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "under", box);
         // Spans 150 to 350, so it shares (200, 200) with the lower button but leaves (120, 120)
         // to it, the point the next case taps.
         s.MakeButton(c, "over", {150, 150, 200, 200});
       },
       {200, 200},
       {"over"}},
      {"uncovered part of the lower button",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "under", box);
         s.MakeButton(c, "over", {150, 150, 200, 200});
       },
       {120, 120},
       {"under"}},
      {"child over parent",
       [&](UiScene& s) {
         Button& parent = s.MakeButton(s.MakeCanvas("canvas"), "parent", box);
         // Placed from the parent's corner at (100, 100), so it covers 100 to 150 on screen and
         // contains the tap at (120, 120).
         s.MakeButton(parent.gameObject(), "child", {0, 0, 50, 50});
       },
       {120, 120},
       {"child"}},
      {"higher sorting order over a later canvas",
       [&](UiScene& s) {
         // Spawned first, so that only the sorting order can put it above the canvas that follows.
         s.MakeButton(s.MakeCanvas("top", 5), "onTop", box);
         s.MakeButton(s.MakeCanvas("bottom", 0), "below", box);
       },
       {200, 200},
       {"onTop"}},
      {"covering image blocks",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "start", box);
         s.MakeImage(c, "cover", {0, 0, 640, 1136});
       },
       {200, 200},
       {}},
      {"covering canvas image blocks a lower canvas",
       [&](UiScene& s) {
         s.MakeButton(s.MakeCanvas("game"), "start", box);
         s.MakeImage(s.MakeCanvas("curtain", 10), "title", {0, 0, 640, 1136});
       },
       {200, 200},
       {}},
      {"image that is not a raycast target does not",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "start", box);
         s.MakeImage(c, "cover", {0, 0, 640, 1136}).raycastTarget = false;
       },
       {200, 200},
       {"start"}},
      {"hidden cover does not",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "start", box);
         s.MakeImage(c, "cover", {0, 0, 640, 1136}).gameObject().SetActive(false);
       },
       {200, 200},
       {"start"}},
      {"cover in a group that lets raycasts through does not",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "start", box);
         Image& cover = s.MakeImage(c, "cover", {0, 0, 640, 1136});
         cover.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
       },
       {200, 200},
       {"start"}},
      {"background image under the button does not",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeImage(c, "background", {0, 0, 640, 1136});
         s.MakeButton(c, "start", box);
       },
       {200, 200},
       {"start"}},
      {"the button's own icon passes the press to it",
       [&](UiScene& s) {
         Button& b = s.MakeButton(s.MakeCanvas("canvas"), "start", box);
         // Covers 150 to 250 on screen, so the tap hits the icon first. Having no button of its
         // own, it hands the press to its parent; a cover that is a sibling of the button blocks
         // instead.
         s.MakeImage(b.gameObject(), "icon", {50, 50, 100, 100});
       },
       {200, 200},
       {"start"}},
      {"a locked button on top still blocks",
       [&](UiScene& s) {
         GameObject& c = s.MakeCanvas("canvas");
         s.MakeButton(c, "under", box);
         s.MakeButton(c, "locked", box).interactable = false;
       },
       {200, 200},
       {}},
      {"a disabled canvas catches nothing",
       [&](UiScene& s) {
         s.MakeButton(s.MakeCanvas("bottom"), "below", box);
         GameObject& top = s.MakeCanvas("top", 5);
         s.MakeButton(top, "onTop", box);
         // Only the component is switched off; the object and its button stay active.
         top.GetComponent<Canvas>()->SetEnabled(false);
       },
       {200, 200},
       {"below"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    c.build(s);
    s.Tap(c.tap);
    EXPECT_EQ(c.clicked, s.clicked);
  }
}

// Canvases drawn with a camera lie under the ones drawn over every camera, whatever their
// sorting orders say.
TEST(UiSystem, CanvasOverEveryCameraCatchesThePointerBeforeACameraCanvas) {
  UiScene s;
  Camera* camera = nullptr;
  // The pointer is filled in while the object is being spawned, so it is set by the time the
  // canvas takes it below.
  s.app.Spawn("camera", [&](GameObject& o) { camera = &o.AddComponent<Camera>(); });
  GameObject& bound = s.MakeCanvas("bound", 50);
  // By sorting order alone, 50 against 0, this canvas would win the tap.
  bound.GetComponent<Canvas>()->worldCamera = camera;
  s.MakeButton(bound, "withCamera", {100, 100, 200, 200});
  s.MakeButton(s.MakeCanvas("over", 0), "overEveryCamera", {100, 100, 200, 200});
  s.Tap({150, 150});
  EXPECT_EQ(Names{"overEveryCamera"}, s.clicked);
}

// A key clicks its button only while the button could be tapped: shown, interactable and not
// covered by something drawn over it.
TEST(UiSystem, AKeyClicksTheUncoveredClickableButtonBoundToIt) {
  UiScene s;
  GameObject& c = s.MakeCanvas("canvas");
  Button& start = s.MakeButton(c, "start", {100, 100, 200, 100});
  start.keys = {Key::Space, Key::Enter};
  // Lets the key go again and steps once more, so that each call is a fresh key press.
  auto press = [&](Key k) {
    s.app.input().KeyDown(k);
    s.app.StepFrame();
    s.app.input().KeyUp(k);
    s.app.StepFrame();
  };
  press(Key::Enter);
  press(Key::Escape);  // not bound
  EXPECT_EQ(Names{"start"}, s.clicked);
  start.interactable = false;
  press(Key::Space);
  EXPECT_EQ(Names{"start"}, s.clicked);
  // Unlocked again, so that the cover is the only thing left to refuse the next key. `clicked` is
  // never emptied: still one entry means no later press got through.
  start.interactable = true;
  GameObject& cover = s.MakeCanvas("cover", 5);
  s.MakeImage(cover, "dim", {0, 0, 640, 1136});
  press(Key::Space);
  EXPECT_EQ(Names{"start"}, s.clicked);
}

TEST(UiSystem, ADerivedButtonReplacesThePressAndReleaseHandlers) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("canvas");
  auto& button = s.MakeButton<SinkingButton>(canvas, "start", {100, 100, 200, 80});
  GameObject& face = button.gameObject().CreateChild("face");
  // Here y grows upwards: the face goes from 10 to 5 while held and back to 10 on release.
  button.face = &uitest::Place(face, {.anchoredPosition = {0, 10}});

  s.Down({150, 120});
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ((Vec2{0, 5}), button.face->anchoredPosition());
  EXPECT_EQ(Color::White(), button.TintColor(true)) << "the standard press tint must not run";
  s.Up({150, 120});
  EXPECT_EQ((Vec2{0, 10}), button.face->anchoredPosition());
  EXPECT_EQ(Names{"start"}, s.clicked);
}

TEST(UiSystem, ReleaseHandlerRunsEvenWhenTheClickIsRefused) {
  struct Case {
    const char* name;
    std::function<void(UiScene&, SinkingButton&)> whileHeld;
  };
  const Case cases[] = {
      {"locked while held", [](UiScene&, SinkingButton& b) { b.interactable = false; }},
      {"covered while held",
       [](UiScene& s, SinkingButton&) {
         // Added as a later sibling, hence drawn over the held button. The lookup relies on the
         // canvas being named "canvas" in the loop below.
         s.MakeImage(*s.app.FindObject("canvas"), "cover", {0, 0, 640, 1136});
       }},
      {"event system disabled while held",
       [](UiScene& s, SinkingButton&) { s.app.FindComponent<UiSystem>()->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    auto& button = s.MakeButton<SinkingButton>(s.MakeCanvas("canvas"), "start", {0, 0, 200, 80});
    // The button serves as its own face and sinks 5 pixels while held, to y 5 to 85, so the
    // release at (50, 50) is still inside and only the change made meanwhile can refuse the click.
    button.face = button.gameObject().GetComponent<RectTransform>();
    const Vec2 rest = button.face->anchoredPosition();
    s.Down({50, 50});
    c.whileHeld(s, button);
    s.Up({50, 50});
    EXPECT_EQ(1, button.ups);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(rest, button.face->anchoredPosition());
    EXPECT_TRUE(s.clicked.empty());
  }
}

TEST(UiSystem, ButtonDestroyedWhileHeldIsForgotten) {
  UiScene s;
  Button& start = s.MakeButton(s.MakeCanvas("canvas"), "start", {0, 0, 200, 80});
  s.Down({50, 50});
  // `start` dangles from here on, so the rest asks only the event system and the click list.
  s.app.DestroyImmediate(start.gameObject());
  s.Up({50, 50});
  EXPECT_TRUE(s.clicked.empty());
  EXPECT_EQ(nullptr, s.app.FindComponent<UiSystem>()->PressedButton());
}

TEST(UiSystem, OnlyOneEventSystemActs) {
  UiScene s;
  // The scene already has one event system. Were both to act on the same input, the counts below
  // would be 2.
  s.app.Spawn("secondEventSystem", [](GameObject& o) { o.AddComponent<UiSystem>(); });
  auto& button = s.MakeButton<SinkingButton>(s.MakeCanvas("canvas"), "start", {0, 0, 200, 80});
  button.face = button.gameObject().GetComponent<RectTransform>();
  s.Tap({50, 50});
  EXPECT_EQ(1, button.downs);
  EXPECT_EQ(1, button.ups);
  EXPECT_EQ(Names{"start"}, s.clicked);
}

TEST(UiSystem, FindButtonByOperationReturnsOnlyClickableButtons) {
  UiScene s;
  GameObject& canvas = s.MakeCanvas("canvas");
  // All buttons share this rect and cover one another. The shown twin is found although a later
  // active button lies over it, so the lookup, unlike a key press, ignores covering.
  const Rect r{0, 0, 10, 10};
  s.MakeButton(canvas, "hidden", r).gameObject().SetActive(false);
  s.MakeButton(canvas, "switchedOff", r).SetEnabled(false);
  s.MakeButton(canvas, "locked", r).interactable = false;
  // The button's own flag stays true; the group alone locks it.
  s.MakeButton(canvas, "groupLocked", r).gameObject().AddComponent<CanvasGroup>().interactable =
      false;
  // The hidden twin comes first, so the search must go on past a match it can't use.
  Button& twinHidden = s.MakeButton(canvas, "twin", r);
  twinHidden.gameObject().SetActive(false);
  Button& twinShown = s.MakeButton(canvas, "twin", r);
  // One namesake is hidden and the other shown but locked. The answer is NotInteractable, the
  // reason of the one closer to being clickable.
  s.MakeButton(canvas, "mixed", r).gameObject().SetActive(false);
  s.MakeButton(canvas, "mixed", r).interactable = false;
  GameObject& offCanvas = s.MakeCanvas("offCanvas");
  s.MakeButton(offCanvas, "onOffCanvas", r);
  offCanvas.GetComponent<Canvas>()->SetEnabled(false);

  struct Case {
    const char* operation;
    ButtonLookup result;
  };
  const Case cases[] = {
      {"missing", ButtonLookup::NotFound},       {"hidden", ButtonLookup::NotActive},
      {"switchedOff", ButtonLookup::NotActive},  {"onOffCanvas", ButtonLookup::NotActive},
      {"locked", ButtonLookup::NotInteractable}, {"groupLocked", ButtonLookup::NotInteractable},
      {"mixed", ButtonLookup::NotInteractable},  {"twin", ButtonLookup::Found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const ButtonSearch search = SearchButtonByOperation(s.app, c.operation);
    EXPECT_EQ(c.result, search.result) << ButtonLookupText(search.result);
    // Both lookups must agree, and the search hands out a button only with Found, never one that
    // merely matched the name.
    EXPECT_EQ(search.button, FindButtonByOperation(s.app, c.operation));
    EXPECT_EQ(c.result == ButtonLookup::Found, search.button != nullptr);
  }
  EXPECT_EQ(&twinShown, FindButtonByOperation(s.app, "twin"));
}

}  // namespace
}  // namespace engine
