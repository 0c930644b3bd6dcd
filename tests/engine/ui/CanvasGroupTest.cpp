// Canvas groups: nested alphas multiply, flags combine, disabled groups count for nothing.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

// Checks how canvas groups combine along the path from an object up to its root. The fixture puts
// one group on the root, none on the middle object and two on the leaf, so a test can compare what
// the leaf, the middle and the root see. Tests change the fields of the groups and read the result
// straight away, without stepping a frame.
class CanvasGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.Spawn("root", [&](GameObject& root) {
      outer = &root.AddComponent<CanvasGroup>();
      GameObject& middle = root.CreateChild("middle");
      GameObject& leaf = middle.CreateChild("leaf");
      inner = &leaf.AddComponent<CanvasGroup>();
      second = &leaf.AddComponent<CanvasGroup>();
      leafObject = &leaf;
    });
  }

  Application app;
  CanvasGroup* outer = nullptr;
  CanvasGroup* inner = nullptr;
  CanvasGroup* second = nullptr;  // a second group on the same object counts as well
  GameObject* leafObject = nullptr;
};

TEST_F(CanvasGroupTest, NestedAlphasMultiply) {
  outer->alpha = 0.5f;
  inner->alpha = 0.4f;
  second->alpha = 0.5f;
  // Asking one leaf group also counts its sibling and the root: 0.5 * 0.4 * 0.5 = 0.1.
  EXPECT_FLOAT_EQ(0.1f, inner->EffectiveAlpha());
  EXPECT_FLOAT_EQ(0.5f, outer->EffectiveAlpha());
  EXPECT_FLOAT_EQ(0.5f, CombinedGroups(*app.FindObject("middle")).alpha);
}

TEST_F(CanvasGroupTest, DisabledGroupsAndOutOfRangeAlphasDoNotLeak) {
  outer->alpha = 0.5f;
  outer->SetEnabled(false);
  // Clamped to 1, so the product is 1 * 0.5 = 0.5. Unclamped it would be 0.75, and with the
  // disabled root counted 0.25.
  inner->alpha = 1.5f;
  second->alpha = 0.5f;
  EXPECT_FLOAT_EQ(0.5f, inner->EffectiveAlpha());
  outer->interactable = false;
  EXPECT_TRUE(CombinedGroups(*leafObject).interactable);
}

TEST_F(CanvasGroupTest, AnyGroupAboveSwitchesInteractionOff) {
  EXPECT_TRUE(CombinedGroups(*leafObject).interactable);
  outer->interactable = false;
  // The two flags combine separately: switching one off leaves the other as it was.
  GroupState s = CombinedGroups(*leafObject);
  EXPECT_FALSE(s.interactable);
  EXPECT_TRUE(s.blocksRaycasts);
  outer->interactable = true;
  second->blocksRaycasts = false;
  s = CombinedGroups(*leafObject);
  EXPECT_TRUE(s.interactable);
  EXPECT_FALSE(s.blocksRaycasts);
  // Groups below an object do not affect it.
  EXPECT_TRUE(CombinedGroups(*app.FindObject("middle")).blocksRaycasts);
}

}  // namespace
}  // namespace engine
