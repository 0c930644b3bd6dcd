#include "scene/SelectionScreen.h"

#include <vector>

#include "collection/CharacterScroller.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/UiBuilders.h"
#include "screens/SafeArea.h"
#include "screens/UIManager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// Designer values of the screen. The carousel lies far from the tower, so its camera sees it
// alone; at this camera size the row (a covered entry 2.2 units tall at the centre, bobbing a
// third of a unit) stays inside the middle fifth of the screen.
struct SelectionLayout {
  float carouselX = -100;
  float cameraSize = 7.4f;
  engine::Color backdrop = engine::Color::Hex(0x2b2d42);
  // Reference pixels, y up: the title and tabs hang from the top of the safe area, the buttons
  // stand on its bottom, clear of the banner ad's strip, the marks sit just under the row.
  Vec2 title{0, -70};
  float tabsY = -200;
  float tabsSpacing = 180;
  Vec2 tabSize{160, 120};
  Vec2 tabIconSize{84, 84};
  Vec2 marks{0, -175};
  Vec2 markSize{96, 96};
  // The centred entry's name, between the tabs and the row.
  Vec2 itemName{0, 200};
  Vec2 itemNameSize{560, 64};
  float itemNameFont = 44;
  Vec2 selectButton{0, 265};
  Vec2 selectButtonSize{400, 130};
  Vec2 closeButton{0, 125};
  Vec2 closeButtonSize{110, 110};
};
const SelectionLayout kLayout{};

// Moves a centred element to hang from the top (edge 1) or stand on the bottom (edge 0) of its
// parent, its centre `y` reference pixels from that edge.
template <class T>
T& AtEdge(T& element, float edge, float y) {
  auto* rect = element.gameObject().template GetComponent<engine::RectTransform>();
  const Vec2 p = rect->anchoredPosition();
  rect->SetAnchors({0.5f, edge}, {0.5f, edge});
  rect->SetAnchoredPosition({p.x, y});
  return element;
}

engine::Camera& BuildCamera(GameObject& root) {
  GameObject& o = root.CreateChild("SelectionCamera");
  o.transform().SetPosition({kLayout.carouselX, 0, -10});
  auto& camera = o.AddComponent<engine::Camera>();
  camera.orthographicSize = kLayout.cameraSize;
  camera.backgroundColor = kLayout.backdrop;
  camera.depth = 1;
  return camera;
}

CharacterScroller& BuildCarousel(GameObject& root, const GameData& data) {
  GameObject& o = root.CreateChild("Carousel");
  o.transform().SetPosition({kLayout.carouselX, 0, 0});
  // A soft pool of light behind the centred entry.
  GameObject& light = o.CreateChild("Spotlight");
  light.transform().SetLocalPosition({0, -0.95f, 0});
  auto& sprite = light.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = data.sprites.spotlight;
  sprite.sortingOrder = 0;
  return o.AddComponent<CharacterScroller>();
}

// A tab: a white face tinted when chosen, with pictures of its category stacked on it (an
// accessory stands on the stand, as in the row).
engine::Image& AddTab(GameObject& parent, const std::string& operation, const GameData& data,
                      float x, std::vector<engine::SpritePtr> pictures,
                      std::function<void()> action) {
  engine::Button& button = AtEdge(AddButton(parent, operation, data.sprites.categoryTab, {x, 0},
                                            kLayout.tabSize, std::move(action)),
                                  1, kLayout.tabsY);
  for (engine::SpritePtr& sprite : pictures) {
    GameObject& picture = button.gameObject().CreateChild("Icon");
    Place(picture, {0, 4}, kLayout.tabIconSize);
    auto& image = picture.AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.preserveAspect = true;
    image.raycastTarget = false;
  }
  return *button.gameObject().GetComponent<engine::Image>();
}

GameObject& AddMark(GameObject& parent, const std::string& name, engine::SpritePtr sprite) {
  GameObject& mark = parent.CreateChild(name);
  Place(mark, kLayout.marks, kLayout.markSize);
  auto& image = mark.AddComponent<engine::Image>();
  image.sprite = std::move(sprite);
  image.raycastTarget = false;
  return mark;
}

void BuildControls(GameObject& safe, const GameData& data, UIManager& ui,
                   CharacterScroller& carousel) {
  AtEdge(AddCaption(safe, "Title", "characters", {}, {600, 80}, 52, engine::Color::White()), 1,
         kLayout.title.y);
  const engine::SpritePtr charaIcon =
      data.characters.Items.empty() ? nullptr : data.characters.Items.front().sprite;
  const engine::SpritePtr partsIcon =
      data.parts.Items.size() > 1 ? data.parts.Items[1].sprite : nullptr;
  const engine::SpritePtr blockIcon =
      data.blocks.Items.empty() ? nullptr : data.blocks.Items.front().img;
  CharacterScroller* c = &carousel;
  carousel.CateChara = &AddTab(safe, "CategoryChara", data, -kLayout.tabsSpacing, {charaIcon},
                               [c] { c->CategoryChara(); });
  carousel.CateParts = &AddTab(safe, "CategoryCharaParts", data, 0, {data.sprites.stand, partsIcon},
                               [c] { c->CategoryCharaParts(); });
  carousel.CateBlock = &AddTab(safe, "CategoryBlock", data, kLayout.tabsSpacing, {blockIcon},
                               [c] { c->CategoryBlock(); });
  engine::Text& name = AddLabel(safe, "ItemName", "", kLayout.itemName, kLayout.itemNameSize,
                                kLayout.itemNameFont, engine::Color::White());
  name.shrinkToFit = true;
  carousel._itemNameText = &name;
  carousel.selectMark = &AddMark(safe, "SelectMark", data.sprites.selectMark);
  carousel.lockMark = &AddMark(safe, "LockMark", data.sprites.lockMark);
  engine::Button& select = AddButton(safe, "Btn_Select", data.sprites.buttonGreen, {},
                                     kLayout.selectButtonSize, [c] { c->Btn_Select(); });
  AddButtonCaption(select, "select");
  carousel._selectBtn = &AtEdge(select, 0, kLayout.selectButton.y);
  AtEdge(AddButton(safe, "CloseCharacterSelectionScene", data.sprites.Icon("close"), {},
                   kLayout.closeButtonSize, [&ui] { ui.CloseCharacterSelectionScene(); }),
         0, kLayout.closeButton.y);
}

}  // namespace

void BuildSelectionScreen(engine::Application& app, const GameData& data, UIManager& ui) {
  app.Spawn("CharacterSelectionUI", [&](GameObject& root) {
    // Built hidden: the carousel builds its row the first time the screen opens, once the
    // catalogue knows what is unlocked.
    root.SetActive(false);
    engine::Camera& camera = BuildCamera(root);
    CharacterScroller& carousel = BuildCarousel(root, data);
    GameObject& screen = root.CreateChild("Screen");
    AddScreenCanvas(screen).worldCamera = &camera;
    Stretch(screen);
    GameObject& safe = screen.CreateChild("SafeArea");
    safe.AddComponent<SafeArea>().panel = &Stretch(safe);
    BuildControls(safe, data, ui, carousel);
    ui.characterSelectionUI = &root;
  });
}

}  // namespace game
