// The look and pointer handling shared by the desktop stand-in overlays (sample ads, the local
// leaderboard views, the review dialog): a layout in reference pixels of a portrait phone screen,
// scaled to the real screen as the game's canvases are, and clicks on the overlay's own buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Screen.h"
#include "engine/render/Painter.h"

namespace engine {

class Input;

// Where an overlay's parts go on a screen of the given size, in screen pixels.
struct OverlayLayout {
  float scale = 1;  // screen pixels per reference pixel
  Rect screen;
  Rect panel;  // centred card holding the overlay's content
  Rect close;  // the "×" button in the safe area's top-right corner
  Rect left;   // the two buttons along the bottom of the panel (dialogs)
  Rect right;
  // The banner strips, 50 reference pixels tall, along the safe area's top and bottom edges: a
  // phone's notch and home indicator keep clear of them.
  Rect bannerTop;
  Rect bannerBottom;
};

OverlayLayout LayoutOverlay(const Screen& screen);
// The same on a screen that is safe all over.
OverlayLayout LayoutOverlay(int screenWidth, int screenHeight);

// The translucent backdrop over the whole game and the panel on it.
void DrawOverlayCard(Painter& painter, const OverlayLayout& layout);
void DrawOverlayButton(Painter& painter, Rect box, const std::string& label, float scale,
                       bool primary, const FontPtr& font = nullptr);
void DrawCloseButton(Painter& painter, const OverlayLayout& layout);
// Text inside `box`; `size` in reference pixels; a null font is the default one.
void DrawOverlayText(Painter& painter, const std::string& text, Rect box, float size, float scale,
                     Color color, const FontPtr& font = nullptr);

// Turns pointer presses and releases into clicks on an overlay's buttons: a click is a press and
// a release both on the same button, so the tap that opened an overlay never clicks it.
class OverlayPointer {
 public:
  // The index in `buttons` of the button clicked in this frame, or -1.
  int Click(const Input& input, const std::vector<Rect>& buttons);
  void Reset() { pressed_ = -1; }

 private:
  int pressed_ = -1;
};

}  // namespace engine
