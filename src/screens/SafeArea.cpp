#include "screens/SafeArea.h"

#include "engine/Application.h"
#include "engine/ui/RectTransform.h"

namespace game {

void SafeArea::Awake() {
  Fit();
}

void SafeArea::OnScreenChanged() {
  Fit();
}

void SafeArea::Fit() {
  engine::RectTransform* rect = panel.get();
  const engine::Screen& screen = app().screen();
  if (!rect || screen.width <= 0 || screen.height <= 0) return;
  // Both the safe rectangle and the anchors have their origin at the bottom left.
  const engine::Rect safe = screen.safeArea;
  const float w = static_cast<float>(screen.width);
  const float h = static_cast<float>(screen.height);
  rect->SetAnchors({safe.x / w, safe.y / h},
                   {(safe.x + safe.width) / w, (safe.y + safe.height) / h});
}

}  // namespace game
