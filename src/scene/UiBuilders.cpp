#include "scene/UiBuilders.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/CustomButton.h"
#include "screens/LocalizedText.h"
#include "services/Utilities.h"

namespace game {

engine::Canvas& AddScreenCanvas(engine::GameObject& o) {
  auto& canvas = o.AddComponent<engine::Canvas>();
  canvas.referenceResolution = {640, 1136};
  canvas.fitInSafeArea = true;
  return canvas;
}

engine::RectTransform& Stretch(engine::GameObject& o) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {1, 1});
  // With the anchors on opposite corners, sizeDelta is the difference from the parent's size, so
  // zero means exactly as large.
  rect.SetSizeDelta({0, 0});
  return rect;
}

engine::RectTransform& Place(engine::GameObject& o, engine::Vec2 position, engine::Vec2 size) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

engine::RectTransform& Pin(engine::GameObject& o, engine::Vec2 corner, engine::Vec2 position,
                           engine::Vec2 size) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetAnchors(corner, corner);
  // With the pivot on the same corner, `position` is the offset of the rect's own corner: corner
  // {1, 1} and position {-10, -10} leave a gap of 10 at the right and at the top.
  rect.SetPivot(corner);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

engine::Text& AddLabel(engine::GameObject& parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize,
                       engine::Color colour) {
  engine::GameObject& o = parent.CreateChild(name);
  Place(o, position, size);
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = colour;
  // The ring is decided from label.color, so this must follow the colour; a caller that recolours
  // the label later keeps the earlier decision.
  RingLightText(label);
  return label;
}

engine::Text& AddCaption(engine::GameObject& parent, const std::string& name,
                         const std::string& key, engine::Vec2 position, engine::Vec2 size,
                         float fontSize, engine::Color colour) {
  return Localize(AddLabel(parent, name, "", position, size, fontSize, colour), key);
}

engine::GameObject& AddHintPlate(engine::GameObject& parent, const std::string& name,
                                 const std::string& key, const HintPlateLook& look,
                                 engine::SpritePtr plateSprite) {
  engine::GameObject& hint = parent.CreateChild(name);
  Place(hint, look.position, look.plate);
  hint.AddComponent<engine::CanvasGroup>();
  auto& plate = hint.AddComponent<engine::Image>();
  plate.sprite = std::move(plateSprite);
  plate.color = look.plateColour;
  plate.raycastTarget = false;
  AddCaption(hint, "Caption", key, {0, 0}, look.caption, look.font, engine::Color::White());
  return hint;
}

// Searches by type and not by the name "Caption", so a second Text under the button could be the
// one returned.
engine::Text* ButtonCaption(engine::Button& button) {
  return button.gameObject().GetComponentInChildren<engine::Text>();
}

void AddAdBadge(engine::Button& button, engine::SpritePtr icon) {
  const float width = button.gameObject().GetComponent<engine::RectTransform>()->sizeDelta().x;
  engine::GameObject& badge = button.gameObject().CreateChild("AdBadge");
  // The position is that of the badge's centre, measured from the button's: on a button 300 wide x
  // is -150 + 25 + 12 = -113, so the badge spans -138 to -88.
  Place(badge, {-width / 2 + kAdBadgeSize.x / 2 + 12, 5}, kAdBadgeSize);
  auto& image = badge.AddComponent<engine::Image>();
  image.sprite = std::move(icon);
  image.preserveAspect = true;
  image.raycastTarget = false;
  // The caption moves over to make room, so a long word never runs under the badge.
  if (engine::Text* caption = ButtonCaption(button)) {
    auto* rect = caption->gameObject().GetComponent<engine::RectTransform>();
    // Narrowing by `room` and moving right by half of it keeps the caption's right edge still: a
    // box 280 wide at x 0 spans -140 to 140, and with room 62 it spans -78 to 140.
    const float room = kAdBadgeSize.x + 12;
    rect->SetAnchoredPosition(rect->anchoredPosition() + engine::Vec2{room / 2, 0});
    rect->SetSizeDelta(rect->sizeDelta() - engine::Vec2{room, 0});
    caption->shrinkToFit = true;
  }
}

engine::Text& Localize(engine::Text& label, const std::string& key) {
  label.shrinkToFit = true;  // a language's word may be longer than the English one
  label.gameObject().AddComponent<LocalizedText>().key = key;
  return label;
}

namespace {

// Where a wide button's caption sits: a little above the middle of the face, clear of its rim.
struct CaptionPlace {
  engine::Vec2 position, box;
  float fontSize;
};
// A face of 300 x 100 gives a box of 280 x 70 centred 6 above the middle, with a font size of 37.
CaptionPlace PlaceCaption(engine::Vec2 size) {
  return {{0, 6}, {size.x - 20, size.y - 30}, size.y * 0.37f};
}

}  // namespace

engine::Text& AddButtonCaption(engine::Button& button, const std::string& key) {
  const auto* rect = button.gameObject().GetComponent<engine::RectTransform>();
  const CaptionPlace at = PlaceCaption(rect->sizeDelta());
  return AddCaption(button.gameObject(), "Caption", key, at.position, at.box, at.fontSize);
}

engine::Button& AddButton(engine::GameObject& parent, const std::string& operation,
                          engine::SpritePtr face, engine::Vec2 position, engine::Vec2 size,
                          std::function<void()> action, const std::string& caption) {
  engine::GameObject& o = parent.CreateChild("Btn_" + operation);
  auto& rect = Place(o, position, size);
  auto& image = o.AddComponent<engine::Image>();
  image.sprite = std::move(face);
  image.preserveAspect = true;
  auto& button = o.AddComponent<CustomButton>();
  button._rectTf = &rect;
  button.operation = operation;
  button.onClick.Subscribe([] { Utilities::ButtonClickSound(); });
  button.onClick.Subscribe(std::move(action));
  // An empty caption adds no Text at all, so AddButtonCaption can still add a translated one
  // without doubling it.
  if (!caption.empty()) {
    const CaptionPlace at = PlaceCaption(size);
    AddLabel(o, "Caption", caption, at.position, at.box, at.fontSize);
  }
  return button;
}

}  // namespace game
