// Screen rects of anchored, stretched, nested and scaled rect transforms on the reference screen
// and on a tall phone screen, where the canvas scales layout by 1080 / 640.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using uitest::Place;

// Compares computed screen rects with worked-out pixel values. Layout fields have y pointing up
// and are measured in reference units, while the resulting rects are in screen pixels with y
// pointing down from the top left corner. The tests build a canvas with named children, find them
// again by name and ask for their rects, on the 640x1136 reference screen and on larger ones. The
// last test changes fields and the screen size after building and expects the rect to follow
// without a frame step.
void ExpectRect(Rect expected, Rect actual) {
  constexpr float kTol = 1e-3f;
  EXPECT_NEAR(expected.x, actual.x, kTol);
  EXPECT_NEAR(expected.y, actual.y, kTol);
  EXPECT_NEAR(expected.width, actual.width, kTol);
  EXPECT_NEAR(expected.height, actual.height, kTol);
}

// A missing name is reported as a failure and yields an empty rect. The fatal ASSERT macros cannot
// be used in a function that returns a value, so the null case is handled by hand.
Rect RectOf(const Application& app, const std::string& name) {
  const GameObject* o = app.FindObject(name);
  EXPECT_NE(o, nullptr) << name;
  return o ? PlaceUi(*o).rect : Rect{};
}

// Matching width only keeps the scale exact on 1080 wide: 1080 / 640 = 1.6875.
void BuildLayout(Application& app) {
  app.Spawn("canvas", [](GameObject& root) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.matchWidthOrHeight = 0;
    // The canvas's own rect fields are ignored: it always covers the screen.
    Place(root, {.anchoredPosition = {50, 50}, .sizeDelta = {10, 10}});
    // Anchors and pivot left at their defaults put the rect in the middle of its parent: x = (640
    // - 200) / 2 = 220 and y = (1136 - 100) / 2 = 518.
    Place(root.CreateChild("centred"), {.sizeDelta = {200, 100}});
    // The bottom-left corner sits on the screen centre (320, 568) and the rect grows up from
    // there, so its top is 568 - 50 = 518.
    Place(root.CreateChild("pivotCorner"), {.sizeDelta = {100, 50}, .pivot = {0, 0}});
    // The offset points inwards from the top-right corner: the right edge is at 640 - 10 = 630,
    // the left edge at 530, the top at 20.
    Place(root.CreateChild("topRight"), {.anchorMin = {1, 1},
                                         .anchorMax = {1, 1},
                                         .anchoredPosition = {-10, -20},
                                         .sizeDelta = {100, 50},
                                         .pivot = {1, 1}});
    // The bottom edge is 20 above the screen's, at 1116, which puts the top at 1066.
    Place(root.CreateChild("bottomLeft"), {.anchorMin = {0, 0},
                                           .anchorMax = {0, 0},
                                           .anchoredPosition = {10, 20},
                                           .sizeDelta = {100, 50},
                                           .pivot = {0, 0}});
    // Between separate anchors the size delta is added to the anchored span, so 0 means the full
    // width. The two y anchors coincide, so there 100 is the height itself.
    Place(root.CreateChild("topBar"),
          {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .sizeDelta = {0, 100}, .pivot = {0.5f, 1}});
    GameObject& margins = root.CreateChild("margins");
    // Negative deltas shrink the stretched rect: 640 - 40 = 600 wide and 1136 - 100 = 1036 high,
    // with the margin split evenly into 20 and 50 per side.
    Place(margins, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-40, -100}});
    GameObject& badge = margins.CreateChild("badge");
    Place(badge, {.anchorMin = {0, 1},
                  .anchorMax = {0, 1},
                  .anchoredPosition = {10, -10},
                  .sizeDelta = {50, 50},
                  .pivot = {0, 1}});
    // Anchored to the badge and not to the screen: half of 50 gives a width of 25.
    Place(badge.CreateChild("leftHalf"),
          {.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .sizeDelta = {0, 0}});
    // No rect transform of its own: takes the parent's rect.
    Place(margins.CreateChild("plain").CreateChild("inPlain"), {.sizeDelta = {20, 20}});
  });
}

// The second rect is not simply the first one multiplied, because the tall screen has another
// aspect ratio. For the centred rect the width is 200 * 1.6875 = 337.5, and x is (1080 - 337.5) /
// 2 = 371.25.
struct LayoutCase {
  const char* name;
  Rect at640x1136;
  Rect at1080x2340;
};

const std::vector<LayoutCase> kLayoutCases = {
    {"canvas", {0, 0, 640, 1136}, {0, 0, 1080, 2340}},
    {"centred", {220, 518, 200, 100}, {371.25f, 1085.625f, 337.5f, 168.75f}},
    {"pivotCorner", {320, 518, 100, 50}, {540, 1085.625f, 168.75f, 84.375f}},
    {"topRight", {530, 20, 100, 50}, {894.375f, 33.75f, 168.75f, 84.375f}},
    {"bottomLeft", {10, 1066, 100, 50}, {16.875f, 2221.875f, 168.75f, 84.375f}},
    {"topBar", {0, 0, 640, 100}, {0, 0, 1080, 168.75f}},
    {"margins", {20, 50, 600, 1036}, {33.75f, 84.375f, 1012.5f, 2171.25f}},
    {"badge", {30, 60, 50, 50}, {50.625f, 101.25f, 84.375f, 84.375f}},
    {"leftHalf", {30, 60, 25, 50}, {50.625f, 101.25f, 42.1875f, 84.375f}},
    {"inPlain", {310, 558, 20, 20}, {523.125f, 1153.125f, 33.75f, 33.75f}},
};

TEST(RectTransform, LaysOutAnchoredStretchedAndNestedRectsOnTwoScreens) {
  for (const bool tall : {false, true}) {
    const Screen screen = tall ? Screen{1080, 2340, {0, 0, 1080, 2340}} : Screen{};
    Application app(uitest::OnScreen(screen));
    BuildLayout(app);
    for (const LayoutCase& c : kLayoutCases) {
      SCOPED_TRACE(std::string(c.name) + (tall ? " on 1080x2340" : " on 640x1136"));
      ExpectRect(tall ? c.at1080x2340 : c.at640x1136, RectOf(app, c.name));
    }
  }
}

TEST(RectTransform, FitsAPanelToTheSafeAreaByAnchorsAlone) {
  // A notch takes 132 px at the top and a home bar 102 px at the bottom (safe area is y up).
  const Screen screen{1080, 2340, {0, 102, 1080, 2106}};
  Application app(uitest::OnScreen(screen));
  app.Spawn("canvas", [&](GameObject& root) {
    root.AddComponent<Canvas>().matchWidthOrHeight = 0;
    GameObject& panel = root.CreateChild("panel");
    const Rect safe = screen.safeArea;
    // Dividing by the screen size turns the safe area into anchor fractions, which need no canvas
    // scale. Its top is at 102 + 2106 = 2208 from the bottom, so the panel starts 2340 - 2208 =
    // 132 px from the top.
    Place(panel, {.anchorMin = {safe.x / screen.width, safe.y / screen.height},
                  .anchorMax = {(safe.x + safe.width) / screen.width,
                                (safe.y + safe.height) / screen.height},
                  .sizeDelta = {0, 0}});
    Place(panel.CreateChild("header"),
          {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .sizeDelta = {0, 100}, .pivot = {0.5f, 1}});
  });
  ExpectRect({0, 132, 1080, 2106}, RectOf(app, "panel"));
  // The header's 100 units still go through the canvas scale: 100 * 1.6875 = 168.75.
  ExpectRect({0, 132, 1080, 168.75f}, RectOf(app, "header"));
}

TEST(RectTransform, ScalesAboutThePivotAndCarriesTheScaleToChildren) {
  Application app;
  app.Spawn("canvas", [](GameObject& root) {
    root.AddComponent<Canvas>();
    GameObject& popup = root.CreateChild("popup");
    Place(popup, {.sizeDelta = {200, 100}});
    // Scaling about the centre (320, 568) turns 200x100 into 280x140 with its corner at (180,
    // 498). The z scale of 4 must not show in the rect.
    popup.transform().SetLocalScale({1.4f, 1.4f, 4});
    Place(popup.CreateChild("badge"), {.anchorMin = {0, 1},
                                       .anchorMax = {0, 1},
                                       .anchoredPosition = {10, -10},
                                       .sizeDelta = {50, 50},
                                       .pivot = {0, 1}});
    GameObject& corner = root.CreateChild("corner");
    Place(corner, {.anchorMin = {0, 0},
                   .anchorMax = {0, 0},
                   .anchoredPosition = {10, 20},
                   .sizeDelta = {100, 50},
                   .pivot = {0, 0}});
    // Different factors for x and y: 100 * 2 = 200 wide and 50 * 3 = 150 high.
    corner.transform().SetLocalScale({2, 3, 1});
  });
  ExpectRect({180, 498, 280, 140}, RectOf(app, "popup"));
  // Unscaled at (230, 528); scaled by 1.4 about the popup's centre (320, 568).
  ExpectRect({194, 512, 70, 70}, RectOf(app, "badge"));
  // The canvas scale is 1 on the reference screen, so what remains is the scale inherited from the
  // popup.
  EXPECT_NEAR(1.4f, PlaceUi(*app.FindObject("badge")).pixelScale, 1e-5f);
  // Grows up and right from its bottom-left pivot, which stays at (10, 1116).
  ExpectRect({10, 966, 200, 150}, RectOf(app, "corner"));
}

TEST(RectTransform, FollowsFieldChangesAndScreenChanges) {
  Application app;
  RectTransform* rt = nullptr;
  app.Spawn("canvas", [&](GameObject& root) {
    root.AddComponent<Canvas>().matchWidthOrHeight = 0;
    rt = &Place(root.CreateChild("face"), {.sizeDelta = {100, 100}});
  });
  // A pressed face sinks by 5 reference pixels: 5 screen pixels down.
  rt->SetAnchoredPosition(rt->anchoredPosition() + Vec2{0, -5});
  ExpectRect({270, 523, 100, 100}, rt->ScreenRect());
  app.ChangeScreen({1280, 2272, {0, 0, 1280, 2272}});
  ExpectRect({540, 1046, 200, 200}, rt->ScreenRect());
}

}  // namespace
}  // namespace engine
