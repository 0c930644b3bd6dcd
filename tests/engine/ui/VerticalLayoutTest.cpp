// A column stacks its shown children from the top with even gaps and no holes, fits its height
// to them, re-flows within the call that shows or hides one, and leaves its backdrop stretched.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayout.h"

namespace engine {
namespace {

using uitest::Place;

constexpr float kSpacing = 10;
constexpr float kPadding = 6;
constexpr float kHeights[] = {40, 60, 30, 50};
constexpr int kItems = 4;

class VerticalLayoutTest : public ::testing::Test {
 protected:
  VerticalLayoutTest() : app_(uitest::OnScreen(640, 1136)) {
    app_.Spawn("canvas", [this](GameObject& root) {
      root.AddComponent<Canvas>();
      GameObject& column = root.CreateChild("column");
      // Its top edge stays 100 above the centre whatever its height.
      Place(column, {.anchoredPosition = {0, 100}, .sizeDelta = {300, 999}, .pivot = {0.5f, 1}});
      layout_ = &column.AddComponent<VerticalLayout>();
      layout_->spacing = kSpacing;
      layout_->padding = kPadding;
      backdrop_ = &column.CreateChild("backdrop");
      Place(*backdrop_, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
      for (int i = 0; i < kItems; ++i) {
        GameObject& item = column.CreateChild("item");
        Place(item, {.anchoredPosition = {37, -500}, .sizeDelta = {200 - 20.0f * i, kHeights[i]}});
        layout_->Add(item);
        items_.push_back(&item);
      }
    });
    app_.StepFrame();
  }

  Rect RectOf(const GameObject& o) const { return PlaceUi(o).rect; }

  Application app_;
  VerticalLayout* layout_ = nullptr;
  GameObject* backdrop_ = nullptr;
  std::vector<GameObject*> items_;
};

// Every subset of shown items: each starts one gap below the last shown one, centred, and the
// column (and its backdrop) ends one padding below the last.
TEST_F(VerticalLayoutTest, EverySubsetStacksWithoutHoles) {
  const Rect top = RectOf(layout_->gameObject());
  for (int mask = 0; mask < (1 << kItems); ++mask) {
    SCOPED_TRACE(mask);
    for (int i = 0; i < kItems; ++i) items_[i]->SetActive((mask >> i) & 1);
    float y = top.y + kPadding;
    bool first = true;
    for (int i = 0; i < kItems; ++i) {
      if (!((mask >> i) & 1)) continue;
      if (!first) y += kSpacing;
      first = false;
      const Rect r = RectOf(*items_[i]);
      EXPECT_NEAR(r.y, y, 1e-3f) << "item " << i;
      EXPECT_NEAR(r.x + r.width / 2, 320, 1e-3f) << "item " << i;
      y += kHeights[i];
    }
    const Rect column = RectOf(layout_->gameObject());
    EXPECT_NEAR(column.y, top.y, 1e-3f) << "the top edge moved";
    EXPECT_NEAR(column.height, mask ? y + kPadding - top.y : 0, 1e-3f);
    const Rect back = RectOf(*backdrop_);
    EXPECT_NEAR(back.y, column.y, 1e-3f);
    EXPECT_NEAR(back.height, column.height, 1e-3f);
  }
}

// An item hidden or shown while the column is up re-flows it before any frame is drawn; one
// changed while the column is hidden is in place when the column shows again.
TEST_F(VerticalLayoutTest, ShowingOrHidingAnItemReflowsAtOnce) {
  const float secondAt = RectOf(*items_[1]).y;
  items_[0]->SetActive(false);
  EXPECT_NEAR(RectOf(*items_[1]).y, secondAt - kHeights[0] - kSpacing, 1e-3f);
  layout_->gameObject().SetActive(false);
  items_[0]->SetActive(true);
  layout_->gameObject().SetActive(true);
  EXPECT_NEAR(RectOf(*items_[1]).y, secondAt, 1e-3f);
}

}  // namespace
}  // namespace engine
