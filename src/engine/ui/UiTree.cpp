#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

void Walk(GameObject& o, const GameObject& root, GroupState groups,
          const std::function<void(GameObject&, const GroupState&)>& visit) {
  if (!o.activeSelf()) return;
  if (&o != &root && o.GetComponent<Canvas>()) return;
  groups = ApplyGroups(groups, o);
  visit(o, groups);
  for (const auto& child : o.children()) Walk(*child, root, groups, visit);
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Application& app) {
  std::vector<Canvas*> out;
  for (Canvas* c : app.FindComponents<Canvas>()) {
    if (c->enabled() && c->gameObject().IsActiveInHierarchy()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

void WalkCanvas(Canvas& canvas, const std::function<void(GameObject&, const GroupState&)>& visit) {
  GameObject& root = canvas.gameObject();
  const GroupState above = root.parent() ? CombinedGroups(*root.parent()) : GroupState{};
  Walk(root, root, above, visit);
}

}  // namespace engine
