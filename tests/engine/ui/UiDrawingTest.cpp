// What DrawCanvases hands the painter: the order of canvases and objects, skipped objects,
// canvas-group alpha, sprite fitting and text sizes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawing.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

using uitest::Place;
using uitest::PlaceAtPixels;

// Records every call; FillRect and DrawSprite are told apart by `what` ("fill" or the sprite's
// name), DrawText by the text itself.
class RecordingPainter : public Painter {
 public:
  // The colour is the tint of a sprite, the colour of a fill or the colour of a text; the style is
  // filled in for texts and left at its defaults otherwise.
  struct Call {
    std::string what;
    Rect rect;
    Color color;
    TextStyle style;
  };

  // The unnamed parameters are not recorded, so no test here can check them.
  void DrawSprite(const Sprite& sprite, Rect dst, float, Vec2, Color tint, float) override {
    calls.push_back({sprite.name, dst, tint, {}});
  }
  void FillRect(Rect dst, Color color) override { calls.push_back({"fill", dst, color, {}}); }
  void DrawText(std::string_view text, const TextStyle& style, Rect box) override {
    calls.push_back({std::string(text), box, style.color, style});
  }
  // Fixed at the reference size even when a test's application has a larger screen. Expected rects
  // follow the application's screen, not this painter.
  int Width() const override { return 640; }
  int Height() const override { return 1136; }

  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
  }

  std::vector<Call> calls;
};

// The name is what the recorder reports and the pixel size is what aspect fitting works from. The
// recorder never opens the path.
SpritePtr MakeSprite(const std::string& name, float w, float h) {
  return std::make_shared<Sprite>(
      Sprite{.name = name, .path = "/none/" + name + ".svg", .pixelWidth = w, .pixelHeight = h});
}

// Each image draws its own sprite, named after its object, so the order can be read back.
Image& AddImage(GameObject& o, Rect r, Color color = Color::White()) {
  // The sprite gets the size of the rect, so a test that cares about fitting replaces it with one
  // of another shape.
  PlaceAtPixels(o, r);
  auto& image = o.AddComponent<Image>();
  image.sprite = MakeSprite(o.name(), r.width, r.height);
  image.color = color;
  return image;
}

using Names = std::vector<std::string>;

// The canvases are spawned out of drawing order, so the expected order has to come from
// sortingOrder: -1, then the default, then 5. Within a canvas a parent comes before its children
// and siblings follow the order in which they were created.
TEST(DrawCanvases, DrawsCanvasesBySortingOrderAndObjectsDepthFirst) {
  Application app;
  app.Spawn("front", [](GameObject& root) {
    root.AddComponent<Canvas>().sortingOrder = 5;
    AddImage(root.CreateChild("frontImage"), {0, 0, 10, 10});
  });
  app.Spawn("back", [](GameObject& root) {
    root.AddComponent<Canvas>().sortingOrder = -1;
    GameObject& panel = root.CreateChild("panel");
    AddImage(panel, {0, 0, 100, 100});
    GameObject& a = panel.CreateChild("a");
    AddImage(a, {0, 0, 10, 10});
    AddImage(a.CreateChild("a1"), {0, 0, 10, 10});
    GameObject& hidden = panel.CreateChild("hidden");
    AddImage(hidden, {0, 0, 10, 10});
    AddImage(hidden.CreateChild("underHidden"), {0, 0, 10, 10});
    GameObject& switchedOff = panel.CreateChild("switchedOff");
    // Switching off the component removes this picture alone; the child below is still drawn.
    AddImage(switchedOff, {0, 0, 10, 10}).SetEnabled(false);
    AddImage(switchedOff.CreateChild("underSwitchedOff"), {0, 0, 10, 10});
    AddImage(panel.CreateChild("b"), {0, 0, 10, 10});
    // Deactivating the object takes its whole subtree with it, so neither its own picture nor the
    // one under it is expected.
    hidden.SetActive(false);
  });
  app.Spawn("middle", [](GameObject& root) {
    root.AddComponent<Canvas>();
    AddImage(root.CreateChild("middleImage"), {0, 0, 10, 10});
  });
  app.Spawn("disabledCanvas", [](GameObject& root) {
    root.AddComponent<Canvas>().SetEnabled(false);
    AddImage(root.CreateChild("onDisabledCanvas"), {0, 0, 10, 10});
  });
  RecordingPainter painter;
  DrawCanvases(app, painter);
  EXPECT_EQ((Names{"panel", "a", "a1", "underSwitchedOff", "b", "middleImage", "frontImage"}),
            painter.Order());
}

// A canvas bound to an active camera is drawn in that camera's pass, not over every camera; once
// its camera is inactive it is drawn with the others again.
TEST(DrawCanvases, CanvasBoundToACameraIsDrawnWithIt) {
  Application app;
  Camera* camera = nullptr;
  app.Spawn("camera", [&](GameObject& o) { camera = &o.AddComponent<Camera>(); });
  app.Spawn("bound", [&](GameObject& root) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 9;
    // Binding to a camera moves the canvas out of the general pass, so the two passes below must
    // each yield one picture and never the same one.
    canvas.worldCamera = camera;
    AddImage(root.CreateChild("boundImage"), {0, 0, 10, 10});
  });
  app.Spawn("free", [](GameObject& root) {
    root.AddComponent<Canvas>();
    AddImage(root.CreateChild("freeImage"), {0, 0, 10, 10});
  });
  RecordingPainter withCamera;
  DrawCameraCanvases(app, withCamera, *camera);
  EXPECT_EQ(Names{"boundImage"}, withCamera.Order());
  RecordingPainter over;
  DrawCanvases(app, over);
  EXPECT_EQ(Names{"freeImage"}, over.Order());

  // With the camera's object inactive the bound canvas would not be drawn in any camera pass, so
  // the general pass takes it back. It comes last there because of its order of 9.
  camera->gameObject().SetActive(false);
  RecordingPainter fallback;
  DrawCanvases(app, fallback);
  EXPECT_EQ((Names{"freeImage", "boundImage"}), fallback.Order());
}

TEST(DrawCanvases, NestedCanvasIsDrawnByItsOwnOrder) {
  Application app;
  app.Spawn("outer", [](GameObject& root) {
    root.AddComponent<Canvas>();
    AddImage(root.CreateChild("outerImage"), {0, 0, 10, 10});
    GameObject& inner = root.CreateChild("inner");
    // The inner canvas sorts among the others as if it stood alone: with -3 it is drawn before its
    // parent canvas, and the walk through the outer canvas passes over it between outerImage and
    // outerLast.
    inner.AddComponent<Canvas>().sortingOrder = -3;
    AddImage(inner.CreateChild("innerImage"), {0, 0, 10, 10});
    AddImage(root.CreateChild("outerLast"), {0, 0, 10, 10});
  });
  RecordingPainter painter;
  DrawCanvases(app, painter);
  EXPECT_EQ((Names{"innerImage", "outerImage", "outerLast"}), painter.Order());
}

TEST(DrawCanvases, AppliesCanvasGroupAlphaAndButtonTint) {
  Application app;
  app.Spawn("canvas", [](GameObject& root) {
    root.AddComponent<Canvas>();
    GameObject& panel = root.CreateChild("panel");
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    // The image's own alpha is multiplied by the group's: 0.8 * 0.5 = 0.4, with the other channels
    // untouched.
    AddImage(panel, {0, 0, 100, 100}, {1, 0, 0, 0.8f});
    GameObject& inner = panel.CreateChild("inner");
    // Nested inside the panel's group, so the image here and the label below end up at 0.5 * 0.5 =
    // 0.25.
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    AddImage(inner, {0, 0, 10, 10});
    GameObject& label = inner.CreateChild("label");
    PlaceAtPixels(label, {0, 0, 50, 20});
    auto& text = label.AddComponent<Text>();
    text.text = "Tap";
    text.color = {0, 0, 1, 1};
    GameObject& invisible = root.CreateChild("invisible");
    // At alpha 0 no call reaches the painter at all, instead of one with a transparent colour.
    invisible.AddComponent<CanvasGroup>().alpha = 0;
    AddImage(invisible, {0, 0, 10, 10});
    GameObject& locked = root.CreateChild("locked");
    AddImage(locked, {0, 0, 10, 10});
    // The button tints the image on the same object. The image is white, so the recorded colour
    // equals the disabled colour itself.
    locked.AddComponent<Button>().interactable = false;
  });
  RecordingPainter painter;
  DrawCanvases(app, painter);
  // Fatal on a mismatch, because the lines below index into the recorded calls.
  ASSERT_EQ((Names{"panel", "inner", "Tap", "locked"}), painter.Order());
  EXPECT_EQ((Color{1, 0, 0, 0.4f}), painter.calls[0].color);
  EXPECT_FLOAT_EQ(0.25f, painter.calls[1].color.a);
  EXPECT_EQ((Color{0, 0, 1, 0.25f}), painter.calls[2].color);
  const Color disabled = app.FindObject("locked")->GetComponent<Button>()->disabledColor;
  EXPECT_EQ(disabled, painter.calls[3].color);
}

TEST(DrawCanvases, ShowsAPressedButtonTinted) {
  Application app;
  // The button's pressed state comes from this component handling the pointer, so the scene needs
  // one.
  app.Spawn("eventSystem", [](GameObject& o) { o.AddComponent<UiSystem>(); });
  Button* button = nullptr;
  app.Spawn("canvas", [&](GameObject& root) {
    root.AddComponent<Canvas>();
    GameObject& o = root.CreateChild("start");
    AddImage(o, {0, 0, 100, 100}, {1, 1, 1, 1});
    button = &o.AddComponent<Button>();
  });
  // The press has to come before the frame that handles it. The point (50, 50) lies inside the
  // button's 100x100 rect.
  app.input().PointerDown({50, 50});
  app.StepFrame();
  RecordingPainter painter;
  DrawCanvases(app, painter);
  ASSERT_EQ(1u, painter.calls.size());
  EXPECT_EQ(button->pressedColor, painter.calls[0].color);
}

TEST(DrawCanvases, StretchesOrFitsSpritesAndFillsPlainRects) {
  Application app;
  app.Spawn("canvas", [](GameObject& root) {
    root.AddComponent<Canvas>();
    // Without preserveAspect the 200x100 sprite is stretched over the whole square.
    AddImage(root.CreateChild("stretched"), {0, 0, 100, 100}).sprite = MakeSprite("wide", 200, 100);
    GameObject& centred = root.CreateChild("fittedAtCentre");
    Place(centred, {.sizeDelta = {100, 100}});
    Image& fitted = centred.AddComponent<Image>();
    fitted.sprite = MakeSprite("wide", 200, 100);
    // The sprite is scaled down to 100x50. The pivot shares out the spare height of 50: half goes
    // above, so y = 518 + 25 = 543.
    fitted.preserveAspect = true;
    GameObject& tall = root.CreateChild("tallAtBottomLeft");
    // The pivot does two jobs: it places the rect up and right of the screen centre, and it
    // decides to which side the fitted picture is pushed.
    Place(tall, {.sizeDelta = {100, 100}, .pivot = {0, 0}});
    Image& image = tall.AddComponent<Image>();
    image.sprite = MakeSprite("tall", 50, 100);
    image.preserveAspect = true;
    GameObject& wide = root.CreateChild("wideAtBottomLeft");
    Place(wide, {.sizeDelta = {100, 100}, .pivot = {0, 0}});
    Image& wideImage = wide.AddComponent<Image>();
    wideImage.sprite = MakeSprite("wide", 200, 100);
    wideImage.preserveAspect = true;
    GameObject& plain = root.CreateChild("plain");
    PlaceAtPixels(plain, {10, 20, 30, 40});
    // An image with no sprite becomes a plain fill of its rect in its own colour.
    plain.AddComponent<Image>().color = Color::Black();
  });
  RecordingPainter painter;
  DrawCanvases(app, painter);
  // Sprites of different objects share names here, so the checks below tell the calls apart by
  // position.
  ASSERT_EQ((Names{"wide", "wide", "tall", "wide", "fill"}), painter.Order());
  EXPECT_EQ((Rect{0, 0, 100, 100}), painter.calls[0].rect);
  // Rect (270, 518, 100, 100); a centred pivot centres the picture.
  EXPECT_EQ((Rect{270, 543, 100, 50}), painter.calls[1].rect);
  // Rect (320, 468, 100, 100); the spare width goes right of a bottom-left pivot.
  EXPECT_EQ((Rect{320, 468, 50, 100}), painter.calls[2].rect);
  // ...and the spare height above it.
  EXPECT_EQ((Rect{320, 518, 100, 50}), painter.calls[3].rect);
  EXPECT_EQ((Rect{10, 20, 30, 40}), painter.calls[4].rect);
  EXPECT_EQ(Color::Black(), painter.calls[4].color);
}

TEST(DrawCanvases, ScalesTextWithTheCanvasAndTheObject) {
  // Twice the reference size on both axes, which gives a canvas scale of 2.
  Application app(uitest::OnScreen(1280, 2272));
  FontPtr font = std::make_shared<Font>(Font{"/fonts/x.ttf", 0});
  app.Spawn("canvas", [&](GameObject& root) {
    root.AddComponent<Canvas>();
    GameObject& label = root.CreateChild("score");
    Place(label, {.sizeDelta = {200, 50}});
    // The object's own scale comes on top of the canvas scale, for the box as well as for the
    // letters.
    label.transform().SetLocalScale({1.5f, 1.5f, 1});
    auto& text = label.AddComponent<Text>();
    text.text = "42";
    text.font = font;
    text.fontSize = 40;
    text.alignment = TextAlign::UpperLeft;
    auto& empty = root.CreateChild("empty").AddComponent<Text>();
    empty.text = "";
  });
  RecordingPainter painter;
  DrawCanvases(app, painter);
  ASSERT_EQ(Names{"42"}, painter.Order());
  const auto& call = painter.calls[0];
  // 40 units * 2 for the canvas * 1.5 for the object = 120 pixels.
  EXPECT_FLOAT_EQ(40 * 2 * 1.5f, call.style.pixelSize);
  // Compares pointers: the style must carry the same font object, not an equal copy.
  EXPECT_EQ(font, call.style.font);
  EXPECT_EQ(TextAlign::UpperLeft, call.style.align);
  // 400x100 screen pixels, scaled by 1.5 about the screen centre.
  EXPECT_EQ((Rect{340, 1061, 600, 150}), call.rect);
}

}  // namespace
}  // namespace engine
