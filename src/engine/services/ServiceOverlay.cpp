#include "engine/services/ServiceOverlay.h"

#include <algorithm>

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// The game's canvases are laid out for this screen and scale the same way.
constexpr Vec2 kReference{640, 1136};
constexpr float kMatch = 0.5f;

const Color kBackdrop = Color::Hex(0x0d1326, 0.86f);
const Color kPanel = Color::Hex(0x243061);
const Color kPanelEdge = Color::Hex(0xffc83d);
const Color kButton = Color::Hex(0x3a4a8a);
const Color kPrimaryButton = Color::Hex(0xffc83d);
const Color kDarkText = Color::Hex(0x1b1f33);

int HitIndex(const std::vector<Rect>& buttons, Vec2 p) {
  // Later buttons lie on top.
  for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; --i) {
    // A rectangle without width can never be hit.
    if (buttons[i].width > 0 && buttons[i].Contains(p)) return i;
  }
  return -1;
}

}  // namespace

OverlayLayout LayoutOverlay(int screenWidth, int screenHeight) {
  const float w = static_cast<float>(std::max(screenWidth, 1));
  const float h = static_cast<float>(std::max(screenHeight, 1));
  return LayoutOverlay(Screen{screenWidth, screenHeight, {0, 0, w, h}});
}

OverlayLayout LayoutOverlay(const Screen& screen) {
  OverlayLayout out;
  const float w = static_cast<float>(std::max(screen.width, 1));
  const float h = static_cast<float>(std::max(screen.height, 1));
  const float s = CanvasScale(screen, kReference, kMatch);
  // The device's safe rect is measured from the bottom left; the layout is y down.
  const Rect& area = screen.safeArea;
  const Rect safe = area.width > 0 && area.height > 0
                        ? Rect{area.x, h - area.y - area.height, area.width, area.height}
                        : Rect{0, 0, w, h};
  out.scale = s;
  out.screen = {0, 0, w, h};
  const float panelW = std::min(560 * s, w - 40 * s);
  const float panelH = std::min(700 * s, h - 200 * s);
  out.panel = {(w - panelW) / 2, (h - panelH) / 2, panelW, panelH};
  const float closeSize = 76 * s;
  out.close = {safe.x + safe.width - closeSize - 20 * s, safe.y + 20 * s, closeSize, closeSize};
  const float gap = 30 * s;
  const float buttonW = (panelW - 3 * gap) / 2;
  const float buttonH = 90 * s;
  const float buttonY = out.panel.y + panelH - gap - buttonH;
  out.left = {out.panel.x + gap, buttonY, buttonW, buttonH};
  out.right = {out.panel.x + 2 * gap + buttonW, buttonY, buttonW, buttonH};
  out.bannerTop = {0, safe.y, w, 50 * s};
  out.bannerBottom = {0, safe.y + safe.height - 50 * s, w, 50 * s};
  return out;
}

void DrawOverlayCard(Painter& painter, const OverlayLayout& layout) {
  painter.FillRect(layout.screen, kBackdrop);
  const float edge = 6 * layout.scale;
  const Rect& p = layout.panel;
  // The border is a larger rectangle underneath, so it must be painted before the panel.
  painter.FillRect({p.x - edge, p.y - edge, p.width + 2 * edge, p.height + 2 * edge}, kPanelEdge);
  painter.FillRect(p, kPanel);
}

void DrawOverlayButton(Painter& painter, Rect box, const std::string& label, float scale,
                       bool primary, const FontPtr& font) {
  painter.FillRect(box, primary ? kPrimaryButton : kButton);
  DrawOverlayText(painter, label, box, 38, scale, primary ? kDarkText : Color::White(), font);
}

void DrawCloseButton(Painter& painter, const OverlayLayout& layout) {
  painter.FillRect(layout.close, Color::Hex(0xffffff, 0.9f));
  DrawOverlayText(painter, "\xc3\x97", layout.close, 60, layout.scale, kDarkText);
}

void DrawOverlayText(Painter& painter, const std::string& text, Rect box, float size, float scale,
                     Color color, const FontPtr& font) {
  painter.DrawText(text, TextStyle{font, size * scale, color, TextAlign::MiddleCenter}, box);
}

// A click needs its press and release on the same button; sliding off or onto another one gives
// -1. Call it on each frame that takes input, or a press goes unnoticed. The press is handled
// first, so both may fall in one frame.
int OverlayPointer::Click(const Input& input, const std::vector<Rect>& buttons) {
  const Vec2 p = input.PointerPosition();
  if (input.IsPointerPressed()) pressed_ = HitIndex(buttons, p);
  if (!input.IsPointerReleased()) return -1;
  const int clicked = pressed_ >= 0 && HitIndex(buttons, p) == pressed_ ? pressed_ : -1;
  pressed_ = -1;
  return clicked;
}

}  // namespace engine
