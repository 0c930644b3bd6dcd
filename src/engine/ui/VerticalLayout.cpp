#include "engine/ui/VerticalLayout.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

bool Stretches(const RectTransform& rect) {
  return rect.anchorMin().x != rect.anchorMax().x || rect.anchorMin().y != rect.anchorMax().y;
}

}  // namespace

void VerticalLayout::Add(GameObject& child) {
  child.AddComponent<LayoutItem>().layout = this;
  Arrange();
}

void VerticalLayout::Arrange() {
  RectTransform* own = gameObject().GetComponent<RectTransform>();
  if (!own) return;
  float y = -padding;
  bool any = false;
  for (const auto& child : gameObject().children()) {
    // Shown within the column, whether or not the column itself is shown now.
    if (!child->activeSelf() || !child->GetComponent<LayoutItem>()) continue;
    RectTransform* rect = child->GetComponent<RectTransform>();
    if (!rect || Stretches(*rect)) continue;
    if (any) y -= spacing;
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, y});
    y -= rect->sizeDelta().y;
    any = true;
  }
  const float height = any ? -y + padding : 0;
  own->SetSizeDelta({own->sizeDelta().x, height});
}

void VerticalLayout::Start() {
  Arrange();
}

void LayoutItem::OnEnable() {
  if (VerticalLayout* column = layout.get()) column->Arrange();
}

void LayoutItem::OnDisable() {
  if (VerticalLayout* column = layout.get()) column->Arrange();
}

}  // namespace engine
