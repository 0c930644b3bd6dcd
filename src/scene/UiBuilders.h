// Small builders for the scene's user interface: rects placed in reference pixels (640 x 1136,
// y up from the parent's anchors), labels and thumb-sized buttons bound to named operations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"

namespace engine {
class Button;
class Canvas;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

inline const engine::Color kLabelColour = engine::Color::Hex(0x1e2033);
// Light text wears a deep-navy ring (width an em fraction) so it reads on the bright sky, the
// tower and the art alike; dark text sits on light plates and needs none.
struct TextRing {
  engine::Color colour;
  float width;
};
inline const TextRing kTextRing{engine::Color::Hex(0x14213d), 0.12f};
// The contrast a ring must give its fill to be worth drawing (WCAG's 4.5:1).
inline constexpr float kRingContrast = 4.5f;

// Gives a label (engine::Text or engine::WorldText) the ring when its fill is light enough for
// the ring to stand out from it.
template <class Label>
void RingLightText(Label& label) {
  if (engine::ContrastRatio(label.color, kTextRing.colour) < kRingContrast) return;
  label.outlineColor = kTextRing.colour;
  label.outlineWidth = kTextRing.width;
}
// On the desktop these keys press a screen's main button (start, retry).
inline const std::vector<engine::Key> kConfirmKeys{engine::Key::Space, engine::Key::Enter};

// The canvas of a screen: laid out on the 640 x 1136 reference screen and scaled so that the
// whole of it fits inside the device's safe area.
engine::Canvas& AddScreenCanvas(engine::GameObject& o);
// Fills the parent's rect.
engine::RectTransform& Stretch(engine::GameObject& o);
// Centred in the parent at `position`.
engine::RectTransform& Place(engine::GameObject& o, engine::Vec2 position, engine::Vec2 size);
// Pinned to a corner or edge of the parent: anchor and pivot at `corner` (fractions, y up).
engine::RectTransform& Pin(engine::GameObject& o, engine::Vec2 corner, engine::Vec2 position,
                           engine::Vec2 size);
engine::Text& AddLabel(engine::GameObject& parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize,
                       engine::Color colour = kLabelColour);
// A label whose text comes from the language table's row `key`, in the device's language and
// that language's font, when it starts (LocalizedText).
engine::Text& AddCaption(engine::GameObject& parent, const std::string& name,
                         const std::string& key, engine::Vec2 position, engine::Vec2 size,
                         float fontSize, engine::Color colour = kLabelColour);
// A hint shown over play: a caption from the row `key` on a plate that lets the pointer through,
// centred at `position`, under a canvas group that fades the two together.
struct HintPlateLook {
  engine::Vec2 position;
  engine::Vec2 plate;
  engine::Vec2 caption;
  float font;
  engine::Color plateColour;
};
engine::GameObject& AddHintPlate(engine::GameObject& parent, const std::string& name,
                                 const std::string& key, const HintPlateLook& look,
                                 engine::SpritePtr plateSprite);
// The caption label AddButton put on a button; null on an icon button.
engine::Text* ButtonCaption(engine::Button& button);
// A small "watch an ad" badge at the left end of a button; the caption moves over beside it.
inline constexpr engine::Vec2 kAdBadgeSize{50, 40};
void AddAdBadge(engine::Button& button, engine::SpritePtr icon);
// Makes an existing label follow the row `key` (its text stays as the fallback).
engine::Text& Localize(engine::Text& label, const std::string& key);
// The caption of a wide button, placed as AddButton places its own, from the row `key`.
engine::Text& AddButtonCaption(engine::Button& button, const std::string& key);
// A button whose face sinks while held, bound to `operation`; every click also plays the
// button sound. With a caption it is a wide button; without, an icon button.
engine::Button& AddButton(engine::GameObject& parent, const std::string& operation,
                          engine::SpritePtr face, engine::Vec2 position, engine::Vec2 size,
                          std::function<void()> action, const std::string& caption = "");

}  // namespace game
