#include "engine/ui/UiDrawing.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace engine {

void DrawCanvases(Application& app, Painter& painter) {
  for (Canvas* canvas : CanvasesInDrawOrder(app)) {
    WalkCanvas(*canvas, [&painter](GameObject& o, const GroupState& groups) {
      if (groups.alpha <= 0) return;
      // An object's graphics are drawn in the order of its components.
      for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
          image->Draw(painter, groups.alpha, groups.interactable);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
          text->Draw(painter, groups.alpha);
        }
      }
    });
  }
}

}  // namespace engine
