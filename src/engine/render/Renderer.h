// Draws frames of an application: every active camera in depth order (the first clears to its
// background, later ones clear only when they ask to) draws the visible SpriteRenderers,
// ParticleSystems and WorldTexts on the layers of its culling mask, followed by what is drawn
// with that camera (the camera pass, e.g. canvases bound to it); then the overlays (the user
// interface) in the order they were added. Drawing reads the scene and changes none: interpolated
// bodies are shown at the frame's moment and put back (DrawnPoses).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/VideoBackend.h"

namespace engine {

class Application;
class Camera;
class ParticleSystem;
class SpriteRenderer;
class WorldText;

class Renderer {
 public:
  using Overlay = std::function<void(Painter&)>;
  using CameraPass = std::function<void(const Camera&, Painter&)>;
  using OverlayId = std::size_t;

  Renderer(Application& app, std::unique_ptr<VideoBackend> backend);

  // Draws and shows one frame.
  void Render();
  // Overlays draw in screen pixels after the world, in the order added.
  OverlayId AddOverlay(Overlay draw);
  void RemoveOverlay(OverlayId id);
  // Drawn after each camera's world, before the next camera.
  void SetCameraPass(CameraPass draw) { cameraPass_ = std::move(draw); }
  // Draws the current frame and writes it as a PNG file; false when it cannot be written.
  // The next frame is drawn whole instead of only where it changed.
  void DrawWholeNextFrame() { backend_->DrawWholeNextFrame(); }
  bool SaveScreenshot(const std::string& path);
  // Feeds the window's events into the application's input; a window its user resized changes
  // the application's screen. False once closed.
  bool PollEvents();

  VideoBackend& backend() { return *backend_; }
  // The renderers a frame would draw (through `camera`, when given), in drawing order.
  std::vector<SpriteRenderer*> VisibleSprites(const Camera* camera = nullptr) const;
  // The particle systems a frame would draw, in drawing order. At equal sortingOrder particles
  // draw over sprites: an effect shows on top of what emitted it.
  std::vector<ParticleSystem*> VisibleParticles(const Camera* camera = nullptr) const;

 private:
  struct WorldView;

  void DrawFrame();
  void DrawWorld(const Camera& camera, Painter& painter) const;
  void DrawSprite(const SpriteRenderer& s, const WorldView& view, Painter& painter) const;
  void DrawParticles(const ParticleSystem& system, const WorldView& view, Painter& painter) const;
  void DrawWorldText(const WorldText& label, const WorldView& view, Painter& painter) const;

  Application& app_;
  std::unique_ptr<VideoBackend> backend_;
  std::vector<std::pair<OverlayId, Overlay>> overlays_;
  CameraPass cameraPass_;
  OverlayId nextOverlay_ = 1;
};

}  // namespace engine
