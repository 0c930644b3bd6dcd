/*
 * Asks the player a question through a message box and falls back to a card drawn in the game when
 * the box reports failure. Show tries the box first; a valid answer is posted to the pending
 * calls, while a failure opens the card, which Update answers and Draw paints. Both routes report
 * a button index through the alert's onComplete, posted rather than raised directly, so the caller
 * has the alert in hand before its answer comes.
 */
#include "engine/services/DesktopAlert.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"
#include "engine/services/PendingCalls.h"

namespace engine {

// An empty std::function tests false, so leaving `box` out selects SDL's message box.
DesktopAlert::DesktopAlert(PendingCalls& calls, MessageBox box)
    : calls_(calls), box_(box ? std::move(box) : MessageBox(ShowSdlMessageBox)) {}

std::shared_ptr<Alert> DesktopAlert::Show(const std::string& title, const std::string& message,
                                          const std::string& button0, const std::string& button1) {
  // The first button is required: without it nothing is shown and the result is null.
  if (button0.empty()) return nullptr;
  std::vector<std::string> buttons{button0};
  if (!button1.empty()) buttons.push_back(button1);
  const int pressed = box_(title, message, buttons);
  auto alert = std::make_shared<Alert>();
  // With two buttons only 0 and 1 are answers; anything else counts as a box that could not be
  // shown.
  if (pressed < 0 || pressed >= static_cast<int>(buttons.size())) {
    // No system box: the game draws the question itself (one card at a time).
    if (card_) return nullptr;
    // Before the first Update input_ is null, and the card then counts as not opened by the back
    // key.
    card_ = std::make_unique<Card>(
        Card{title, message, buttons, alert, input_ != nullptr && input_->IsBackReleased()});
    pointer_.Reset();
    return alert;
  }
  // The service keeps the alert until its answer is out, so the caller need not hold it.
  calls_.Post([alert, pressed] { alert->onComplete.Raise(pressed); });
  return alert;
}

// Needs an open card. The rectangles follow the order of the buttons, so a clicked index is the
// answer itself. A lone button keeps the left one's size and height: 200 wide in a panel 600 wide
// at x 100, it lands at x 300.
std::vector<Rect> DesktopAlert::ButtonRects(const OverlayLayout& layout) const {
  if (card_->buttons.size() > 1) return {layout.left, layout.right};
  Rect centred = layout.left;
  centred.x = layout.panel.x + (layout.panel.width - centred.width) / 2;
  return {centred};
}

bool DesktopAlert::Update(Application& app, bool takesInput) {
  // Stored even with no card open, since Show reads it to tell whether a back release is under
  // way.
  input_ = &app.input();
  if (!card_) return false;
  // The flag is used up before the input check, so it covers one Update only, even if another
  // overlay holds the input in that frame.
  const bool backAnswers = !card_->openedByBack;
  card_->openedByBack = false;
  if (!takesInput) return false;
  const OverlayLayout layout = LayoutOverlay(app.screen().width, app.screen().height);
  int answer = pointer_.Click(app.input(), ButtonRects(layout));
  if (answer < 0 && backAnswers && app.input().IsBackReleased())
    answer = static_cast<int>(card_->buttons.size()) - 1;
  if (answer < 0) return false;
  // Keeps the alert alive past the card's reset. The card is gone before the answer is raised, so
  // a handler can open a new one.
  const std::shared_ptr<Alert> alert = card_->alert;
  card_.reset();
  pointer_.Reset();
  calls_.Post([alert, answer] { alert->onComplete.Raise(answer); });
  return true;
}

void DesktopAlert::Draw(Painter& painter) const {
  if (!card_) return;
  const OverlayLayout layout = LayoutOverlay(painter.Width(), painter.Height());
  const float s = layout.scale;
  DrawOverlayCard(painter, layout);
  const Rect& p = layout.panel;
  DrawOverlayText(painter, card_->title, {p.x + 20 * s, p.y + 80 * s, p.width - 40 * s, 160 * s},
                  56, s, Color::Hex(0xffc83d));
  DrawOverlayText(painter, card_->message, {p.x + 20 * s, p.y + 260 * s, p.width - 40 * s, 120 * s},
                  32, s, Color::White());
  const std::vector<Rect> rects = ButtonRects(layout);
  for (size_t i = 0; i < rects.size(); ++i) {
    DrawOverlayButton(painter, rects[i], card_->buttons[i], s, i == 0);
  }
}

int ShowSdlMessageBox(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons) {
#if defined(__EMSCRIPTEN__)
  // A page has no message box of its own (SDL's would be a blocking alert() without a choice):
  // the card is drawn, as it is where a desktop has no message-box helper.
  (void)title, (void)message, (void)buttons;
  return -1;
#else
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // A single button is both first and last, so it gets the Enter and the Escape flag.
    if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // The button id is the index, which makes SDL's result the answer. The text pointers borrow
    // from `buttons`, which outlives the blocking call.
    data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               nullptr,
                               title.c_str(),
                               message.c_str(),
                               static_cast<int>(data.size()),
                               data.data(),
                               nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "SERVICES: cannot show the alert \"%s\": %s\n", title.c_str(),
                 SDL_GetError());
    return -1;
  }
  // Closing the box counts as the last button, the one Escape picks.
  return pressed >= 0 ? pressed : static_cast<int>(buttons.size()) - 1;
#endif
}

}  // namespace engine
