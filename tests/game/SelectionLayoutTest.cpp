// The selection screen's layout on phones of several shapes, with the real designer data: the
// carousel's row keeps inside the middle band of the screen and no button enters it, so a drag or
// a tap there touches only the row; no button lies under the banner ad.
#include <gtest/gtest.h>

#include "PhoneSession.h"
#include "app/GameSession.h"
#include "collection/CharacterScroller.h"
#include "collection/SelectItem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "scene/SelectionScreen.h"
#include "screens/UIManager.h"

namespace game::testing {
namespace {

class SelectionLayoutTest : public ::testing::TestWithParam<Phone> {};

TEST_P(SelectionLayoutTest, TheRowKeepsToTheMiddleBandAndTheButtonsStayOutOfIt) {
  const SessionOptions options = PhoneOptions(GetParam().screen);
  GameSession session(options);
  engine::Application& app = session.app();
  app.StepSeconds(1);
  UIManager& ui = *app.FindComponent<UIManager>();
  ui.ShowCharacterSelectionScene();
  app.StepFrame();
  CharacterScroller& carousel = *app.FindComponent<CharacterScroller>();
  const float height = static_cast<float>(options.screen.height);
  // Screen y runs down; the band is symmetric about the middle, so the fractions read the same.
  const float bandTop = (1 - kCarouselBandTop) * height;
  const float bandBottom = (1 - kCarouselBandBottom) * height;
  // The banner ad: a strip 50 reference pixels tall along the bottom of the screen.
  const float bannerTop = height - 50 * engine::CanvasScale(options.screen, {640, 1136}, 0.5f);

  for (engine::Button* button :
       ui.characterSelectionUI->GetComponentsInChildren<engine::Button>()) {
    const engine::Rect r = engine::PlaceUi(button->gameObject()).rect;
    EXPECT_TRUE(r.y + r.height <= bandTop || r.y >= bandBottom)
        << button->operation << " spans " << r.y << " to " << r.y + r.height << " of " << height;
    EXPECT_GE(r.y, 0) << button->operation;
    EXPECT_LE(r.y + r.height, bannerTop) << button->operation << " lies under the banner";
  }

  const engine::Camera* camera = nullptr;
  for (engine::Camera* c : app.FindComponents<engine::Camera>()) {
    if (c->IsActive() && !c->gameObject().CompareTag("MainCamera")) camera = c;
  }
  ASSERT_NE(camera, nullptr);
  for (auto category : {&CharacterScroller::CategoryCharaParts, &CharacterScroller::CategoryBlock,
                        &CharacterScroller::CategoryChara}) {
    (carousel.*category)();
    for (const auto& entry : carousel.listCharacter()) {
      // The largest the entry gets, centred, at either end of its bob.
      engine::Transform& t = entry->transform();
      const engine::Vec3 rest = t.localPosition();
      t.SetLocalScale(carousel.originalScale * carousel.maxScale);
      for (float bob : {-1.0f / 3, 1.0f / 3}) {
        t.SetLocalPosition({0, bob, rest.z});
        for (const engine::SpriteRenderer* s :
             entry->gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
          if (!s->sprite) continue;
          const engine::Rect b = s->bounds();
          const float top = camera->WorldToScreenPoint({b.x, b.y + b.height, 0}).y;
          const float bottom = camera->WorldToScreenPoint({b.x, b.y, 0}).y;
          EXPECT_GE(top, bandTop) << entry->ItemName() << " " << s->sprite->name;
          EXPECT_LE(bottom, bandBottom) << entry->ItemName() << " " << s->sprite->name;
        }
      }
      t.SetLocalPosition(rest);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, SelectionLayoutTest,
                         ::testing::Values(Phone{"reference", {640, 1136, {0, 0, 640, 1136}}},
                                           Phone{"tall_notch", {1080, 2340, {0, 80, 1080, 2200}}},
                                           Phone{"short", {720, 1280, {0, 0, 720, 1280}}},
                                           Phone{"very_tall", {1440, 3200, {0, 100, 1440, 3000}}}),
                         [](const ::testing::TestParamInfo<Phone>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace game::testing
