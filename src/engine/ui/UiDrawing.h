// Draws every user-interface canvas through a Painter, as the last layer of a frame.
#pragma once

namespace engine {

class Application;
class Camera;
class Painter;

// Draws the active, enabled canvases drawn over every camera (no camera, or one not active) by
// ascending sortingOrder; inside each, Images and Texts depth first in hierarchy order (parents
// under children, earlier siblings under later ones), skipping inactive objects and disabled
// components, with canvas-group alpha applied. Rects come from the application's screen, which
// the painter is expected to match. Changes no state.
void DrawCanvases(Application& app, Painter& painter);
// The same for the canvases drawn with `camera` (a Renderer camera pass).
void DrawCameraCanvases(Application& app, Painter& painter, const Camera& camera);

}  // namespace engine
