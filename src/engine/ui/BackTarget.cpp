#include "engine/ui/BackTarget.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

BackTarget* EnabledTargetOn(const GameObject& o) {
  BackTarget* target = o.GetComponent<BackTarget>();
  return target && target->enabled() ? target : nullptr;
}

// The nearest enabled target on `o` or above it.
BackTarget* EnabledTargetAbove(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (BackTarget* target = EnabledTargetOn(*p)) return target;
  }
  return nullptr;
}

}  // namespace

BackTarget* TopBackTarget(const Application& app) {
  BackTarget* top = nullptr;
  // Later canvases, and later objects within one, are drawn over earlier ones.
  for (Canvas* canvas : CanvasesInDrawOrder(app)) {
    if (BackTarget* above = EnabledTargetAbove(canvas->gameObject())) top = above;
    WalkCanvas(*canvas, [&top](GameObject& o, const GroupState&) {
      if (BackTarget* target = EnabledTargetOn(o)) top = target;
    });
  }
  return top;
}

}  // namespace engine
