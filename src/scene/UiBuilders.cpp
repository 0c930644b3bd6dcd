#include "scene/UiBuilders.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/CustomButton.h"
#include "services/Utilities.h"

namespace game {

engine::RectTransform& Stretch(engine::GameObject& o) {
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {1, 1});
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
  rect.SetPivot(corner);
  rect.SetAnchoredPosition(position);
  rect.SetSizeDelta(size);
  return rect;
}

engine::Text& AddLabel(engine::GameObject& parent, const std::string& name,
                       const std::string& text, engine::Vec2 position, engine::Vec2 size,
                       float fontSize, engine::Color colour) {
  engine::GameObject& o = parent.CreateChild(name);
  Place(o, position, size);
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = colour;
  return label;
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
  if (!caption.empty()) {
    AddLabel(o, "Caption", caption, {0, 6}, {size.x - 20, size.y - 30}, size.y * 0.37f);
  }
  return button;
}

}  // namespace game
