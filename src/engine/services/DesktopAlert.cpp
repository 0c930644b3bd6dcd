#include "engine/services/DesktopAlert.h"

#include <utility>

#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"
#include "engine/services/PendingCalls.h"

namespace engine {

DesktopAlert::DesktopAlert(PendingCalls& calls, MessageBox box)
    : calls_(calls), box_(std::move(box)) {}

std::shared_ptr<Alert> DesktopAlert::Show(const std::string& title, const std::string& message,
                                          const std::string& button0, const std::string& button1) {
  if (button0.empty()) return nullptr;
  std::vector<std::string> buttons{button0};
  if (!button1.empty()) buttons.push_back(button1);
  const int pressed = box_ ? box_(title, message, buttons) : -1;
  auto alert = std::make_shared<Alert>();
  if (pressed < 0 || pressed >= static_cast<int>(buttons.size())) {
    // The game draws the question itself (one card at a time).
    if (card_) return nullptr;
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
                  56, s, Color::Hex(0xffc83d), font_);
  DrawOverlayText(painter, card_->message, {p.x + 20 * s, p.y + 260 * s, p.width - 40 * s, 120 * s},
                  32, s, Color::White(), font_);
  const std::vector<Rect> rects = ButtonRects(layout);
  for (size_t i = 0; i < rects.size(); ++i) {
    DrawOverlayButton(painter, rects[i], card_->buttons[i], s, i == 0, font_);
  }
}

}  // namespace engine
