#include "engine/ui/UiDrawing.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {

void DrawCanvasesWith(Application& app, Painter& painter, const Camera* camera) {
  for (Canvas* canvas : CanvasesInDrawOrder(app)) {
    if (canvas->PassCamera() != camera) continue;
    WalkCanvas(
        *canvas,
        [&painter](GameObject& o, const GroupState& groups) {
          // An object's graphics are drawn in the order of its components.
          for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (const auto* image = ComponentAs<const Image>(c.get())) {
              image->Draw(painter, groups.alpha, groups.interactable);
            } else if (const auto* text = ComponentAs<const Text>(c.get())) {
              text->Draw(painter, groups.alpha);
            }
          }
        },
        true);
  }
}

}  // namespace

void DrawCanvases(Application& app, Painter& painter) {
  DrawCanvasesWith(app, painter, nullptr);
}

void DrawCameraCanvases(Application& app, Painter& painter, const Camera& camera) {
  DrawCanvasesWith(app, painter, &camera);
}

}  // namespace engine
