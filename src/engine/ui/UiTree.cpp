/*
 * Puts the enabled canvases in drawing order and walks each one's objects recursively, combining
 * canvas-group state on the way down. WalkCanvas supplies the groups above the canvas, and Walk
 * adds those of each object it enters before visiting it.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// `groups` is passed by value, so what a child adds never reaches its siblings.
void Walk(GameObject& o, const GameObject& root, GroupState groups,
          const std::function<void(GameObject&, const GroupState&)>& visit, bool onlyVisible) {
  if (!o.activeSelf()) return;
  // The root carries a Canvas itself, so without the exemption the walk would end at once.
  if (&o != &root && o.GetComponent<Canvas>()) return;
  groups = ApplyGroups(groups, o);
  if (onlyVisible && !(groups.alpha > 0)) return;
  visit(o, groups);
  for (const auto& child : o.children()) Walk(*child, root, groups, visit, onlyVisible);
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Application& app) {
  const std::vector<Camera*> cameras = Camera::AllInDrawOrder(app);
  // A canvas's pass: the index of its camera, or one past the last camera for the overlays.
  auto pass = [&cameras](const Canvas* c) {
    // A camera that isn't in the list, or null, gives the list's size: with two cameras the passes
    // are 0 and 1, and 2 for overlays.
    const Camera* camera = c->PassCamera();
    return static_cast<size_t>(std::find(cameras.begin(), cameras.end(), camera) - cameras.begin());
  };
  std::vector<Canvas*> out;
  for (Canvas* c : app.FindComponents<Canvas>()) {
    if (c->enabled() && c->gameObject().IsActiveInHierarchy()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [&pass](const Canvas* a, const Canvas* b) {
    const size_t pa = pass(a);
    const size_t pb = pass(b);
    if (pa != pb) return pa < pb;
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

void WalkCanvas(Canvas& canvas, const std::function<void(GameObject&, const GroupState&)>& visit,
                bool onlyVisible) {
  GameObject& root = canvas.gameObject();
  // Starts from the parent because Walk applies the root's own groups; starting at the root would
  // count them twice.
  const GroupState above = root.parent() ? CombinedGroups(*root.parent()) : GroupState{};
  Walk(root, root, above, visit, onlyVisible);
}

}  // namespace engine
