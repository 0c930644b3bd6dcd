// The walk over the user-interface trees shared by drawing and pointer hits: active canvases in
// drawing order, and each canvas's objects depth first in hierarchy order (parents before
// children, earlier siblings before later ones), so what comes later lies on top.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/CanvasGroup.h"

namespace engine {

class Application;
class Canvas;
class GameObject;

// Enabled canvases on active objects in drawing order: those drawn with a camera by the order of
// their cameras, then those drawn over every camera; within each, by ascending sortingOrder,
// ties in hierarchy order.
std::vector<Canvas*> CanvasesInDrawOrder(const Application& app);

// Visits the canvas's object and its descendants, skipping inactive objects (with their
// subtrees) and nested canvases (drawn on their own). `groups` holds the canvas groups on the
// visited object and everything above it. With `onlyVisible`, subtrees whose groups bring the
// alpha to 0 are skipped too (nothing in them can be seen).
void WalkCanvas(Canvas& canvas,
                const std::function<void(GameObject& object, const GroupState& groups)>& visit,
                bool onlyVisible = false);

}  // namespace engine
