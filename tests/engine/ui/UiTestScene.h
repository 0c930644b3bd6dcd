// Small builders shared by the user-interface tests: applications on a given screen, rect
// placement in one call, and a rect given directly in screen pixels (640x1136, canvas scale 1).
#pragma once

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {

// Application options for a screen of that size, all of it safe unless told otherwise.
inline AppOptions OnScreen(int width, int height) {
  AppOptions options;
  options.screen = {width, height, {0, 0, float(width), float(height)}};
  return options;
}
inline AppOptions OnScreen(const Screen& screen) {
  AppOptions options;
  options.screen = screen;
  return options;
}

struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

inline RectTransform& Place(GameObject& o, const Placement& p) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(p.anchorMin, p.anchorMax);
  rt.SetAnchoredPosition(p.anchoredPosition);
  rt.SetSizeDelta(p.sizeDelta);
  rt.SetPivot(p.pivot);
  return rt;
}

// Pinned to the parent's top-left corner, so `r` (y down) is the rect inside a parent that starts
// at the screen's top-left, at scale 1.
inline RectTransform& PlaceAtPixels(GameObject& o, Rect r) {
  return Place(o, {.anchorMin = {0, 1},
                   .anchorMax = {0, 1},
                   .anchoredPosition = {r.x, -r.y},
                   .sizeDelta = {r.width, r.height},
                   .pivot = {0, 1}});
}

}  // namespace engine::uitest
