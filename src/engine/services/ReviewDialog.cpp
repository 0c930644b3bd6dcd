/*
 * Keeps one open flag that RequestReview sets and Update clears; Update and Draw do nothing while
 * it is false. Update tests clicks against the same LayoutOverlay rectangles that Draw paints, so
 * both need the same screen size.
 */
#include "engine/services/ReviewDialog.h"

#include <utility>

#include "engine/Application.h"
#include "engine/render/Painter.h"
#include "engine/services/Links.h"

namespace engine {

ReviewDialog::ReviewDialog(std::string gameName, std::string storeUrl, Links& links)
    : gameName_(std::move(gameName)), storeUrl_(std::move(storeUrl)), links_(links) {}

void ReviewDialog::RequestReview() {
  if (open_) return;
  open_ = true;
  pointer_.Reset();
}

bool ReviewDialog::Update(Application& app, bool takesInput) {
  if (!open_ || !takesInput) return false;
  const OverlayLayout layout = LayoutOverlay(app.screen().width, app.screen().height);
  // Click gives 0 for the left button, 1 for the right and -1 for neither; with -1, only the back
  // key closes the dialog.
  const int clicked = pointer_.Click(app.input(), {layout.left, layout.right});
  if (clicked < 0 && !app.input().IsBackReleased()) return false;
  open_ = false;
  pointer_.Reset();
  // An empty storeUrl_ opens nothing, but the dialog has still closed and the result is true.
  if (clicked == 0 && !storeUrl_.empty()) links_.OpenURL(storeUrl_);
  return true;
}

void ReviewDialog::Draw(Painter& painter) const {
  if (!open_) return;
  const OverlayLayout layout = LayoutOverlay(painter.Width(), painter.Height());
  const float s = layout.scale;
  DrawOverlayCard(painter, layout);
  const Rect& p = layout.panel;
  DrawOverlayText(painter, "Enjoying " + gameName_ + "?",
                  {p.x + 20 * s, p.y + 80 * s, p.width - 40 * s, 160 * s}, 56, s,
                  Color::Hex(0xffc83d));
  DrawOverlayText(painter, "Rate it in the store: it helps a lot.",
                  {p.x + 20 * s, p.y + 260 * s, p.width - 40 * s, 120 * s}, 32, s, Color::White());
  DrawOverlayButton(painter, layout.left, "Rate", s, true);
  DrawOverlayButton(painter, layout.right, "Later", s, false);
}

}  // namespace engine
