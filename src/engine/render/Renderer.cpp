// Frame drawing: the world through the main camera, then the overlays.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Application.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/DrawnPoses.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {
namespace {

bool Overlaps(Rect a, Rect b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

}  // namespace

// The main camera's view of the world on a painter of width x height pixels.
struct Renderer::WorldView {
  float width = 0;
  float height = 0;
  Vec2 centre;
  float pixelsPerUnit = 1;
  Rect rect;  // the world rectangle seen

  Vec2 ToScreen(Vec2 world) const {
    return {width / 2 + (world.x - centre.x) * pixelsPerUnit,
            height / 2 - (world.y - centre.y) * pixelsPerUnit};
  }
};

Renderer::Renderer(Application& app, std::unique_ptr<VideoBackend> backend)
    : app_(app), backend_(std::move(backend)) {
  assert(backend_ && "a renderer needs a video backend");
}

void Renderer::Render() {
  DrawFrame();
  backend_->End();
}

bool Renderer::SaveScreenshot(const std::string& path) {
  DrawFrame();
  // Read back before End: a window's frame is gone once presented.
  const bool saved = backend_->SavePNG(path);
  backend_->End();
  return saved;
}

bool Renderer::PollEvents() {
  Screen screen = app_.screen();
  const bool open = backend_->PollEvents(app_.input(), screen);
  app_.ChangeScreen(screen);
  return open;
}

Renderer::OverlayId Renderer::AddOverlay(Overlay draw) {
  const OverlayId id = nextOverlay_++;
  overlays_.emplace_back(id, std::move(draw));
  return id;
}

void Renderer::RemoveOverlay(OverlayId id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

std::vector<SpriteRenderer*> Renderer::VisibleSprites(const Camera* camera) const {
  std::vector<SpriteRenderer*> sprites = app_.FindComponents<SpriteRenderer>();
  std::erase_if(sprites, [camera](const SpriteRenderer* s) {
    return !s->IsVisible() || (camera && !camera->SeesLayer(s->gameObject().layer()));
  });
  std::sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  return sprites;
}

std::vector<ParticleSystem*> Renderer::VisibleParticles(const Camera* camera) const {
  std::vector<ParticleSystem*> systems = app_.FindComponents<ParticleSystem>();
  std::erase_if(systems, [camera](const ParticleSystem* p) {
    return !p->IsVisible() || (camera && !camera->SeesLayer(p->gameObject().layer()));
  });
  std::sort(systems.begin(), systems.end(), [](const ParticleSystem* a, const ParticleSystem* b) {
    if (a->settings.sortingOrder != b->settings.sortingOrder)
      return a->settings.sortingOrder < b->settings.sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  return systems;
}

void Renderer::DrawFrame() {
  const Screen& screen = app_.screen();
  if (backend_->Width() != screen.width || backend_->Height() != screen.height)
    backend_->Resize(screen.width, screen.height);
  // Moving bodies are drawn where they are at this moment, between their last two steps.
  const DrawnPoses shown(app_.physics(), app_.time().fixedStepFraction());
  const std::vector<Camera*> cameras = Camera::AllInDrawOrder(app_);
  // A camera that clears to a colour hides everything drawn before it, so the frame starts with
  // the last such camera (or black when none clears).
  size_t first = 0;
  for (size_t i = 0; i < cameras.size(); ++i) {
    if (cameras[i]->clearFlags == CameraClear::SolidColor) first = i;
  }
  const bool clears = !cameras.empty() && cameras[first]->clearFlags == CameraClear::SolidColor;
  backend_->Begin(clears ? cameras[first]->backgroundColor : Color::Black());
  Painter& painter = backend_->painter();
  for (size_t i = first; i < cameras.size(); ++i) {
    DrawWorld(*cameras[i], painter);
    if (cameraPass_) cameraPass_(*cameras[i], painter);
  }
  // A copy: an overlay may add or remove overlays while it draws.
  const auto overlays = overlays_;
  for (const auto& [id, draw] : overlays) draw(painter);
}

void Renderer::DrawWorld(const Camera& camera, Painter& painter) const {
  WorldView view;
  view.width = static_cast<float>(painter.Width());
  view.height = static_cast<float>(painter.Height());
  if (view.width <= 0 || view.height <= 0 || camera.orthographicSize <= 0) return;
  view.centre = camera.transform().position().xy();
  view.pixelsPerUnit = view.height / (2 * camera.orthographicSize);
  // The camera at whole pixels: as it lifts, the whole world then moves by whole rows alike, and
  // the frame can follow it by moving its pixels instead of drawing everything again.
  view.centre = {std::round(view.centre.x * view.pixelsPerUnit) / view.pixelsPerUnit,
                 std::round(view.centre.y * view.pixelsPerUnit) / view.pixelsPerUnit};
  view.rect = {view.centre.x - view.width / 2 / view.pixelsPerUnit,
               view.centre.y - camera.orthographicSize, view.width / view.pixelsPerUnit,
               2 * camera.orthographicSize};

  // Two sorted lists merged: a particle system goes after the sprites of its sortingOrder.
  const std::vector<SpriteRenderer*> sprites = VisibleSprites(&camera);
  const std::vector<ParticleSystem*> systems = VisibleParticles(&camera);
  auto sprite = sprites.begin();
  for (const ParticleSystem* system : systems) {
    for (; sprite != sprites.end() && (*sprite)->sortingOrder <= system->settings.sortingOrder;
         ++sprite)
      DrawSprite(**sprite, view, painter);
    DrawParticles(*system, view, painter);
  }
  for (; sprite != sprites.end(); ++sprite) DrawSprite(**sprite, view, painter);
  // Labels in the world go over everything else in it.
  for (const WorldText* label : app_.FindComponents<WorldText>()) {
    if (label->IsVisible() && camera.SeesLayer(label->gameObject().layer()))
      DrawWorldText(*label, view, painter);
  }
}

void Renderer::DrawWorldText(const WorldText& label, const WorldView& view,
                             Painter& painter) const {
  const Vec3 p = label.transform().position();
  const Vec3 scale = label.transform().lossyScale();
  const float w = label.size.x * scale.x * view.pixelsPerUnit;
  const float h = label.size.y * scale.y * view.pixelsPerUnit;
  const Vec2 centre = view.ToScreen(p.xy());
  TextStyle style;
  style.font = label.font;
  style.pixelSize = label.fontSize * scale.y * view.pixelsPerUnit;
  style.color = label.color;
  style.align = label.alignment;
  style.outlineColor = label.outlineColor;
  style.outlineColor.a *= label.color.a;
  style.outlineWidth = label.outlineWidth;
  painter.DrawText(label.text, style, {centre.x - w / 2, centre.y - h / 2, w, h});
}

void Renderer::DrawSprite(const SpriteRenderer& s, const WorldView& view, Painter& painter) const {
  const SpritePlacement p = s.placement();
  const float w = p.width * view.pixelsPerUnit;
  const float h = p.height * view.pixelsPerUnit;
  if (!Overlaps(s.bounds(), view.rect)) {
    if (s.readyOutOfView) painter.PrepareSprite(*s.sprite, w, h, p.mirrorX, p.mirrorY);
    return;
  }
  const Vec2 origin = view.ToScreen(p.origin);
  // The placement's pivot is measured from the bottom; the screen's y runs down.
  const Vec2 pivot{p.pivot.x, 1 - p.pivot.y};
  const Rect dst{origin.x - pivot.x * w, origin.y - pivot.y * h, w, h};
  painter.DrawSpriteFlipped(*s.sprite, dst, -p.degrees, pivot, s.color,
                            s.GetFloat(SpriteRenderer::kGlow), p.mirrorX, p.mirrorY);
}

void Renderer::DrawParticles(const ParticleSystem& system, const WorldView& view,
                             Painter& painter) const {
  const SpritePtr sprite = system.DrawnSprite();
  // A particle's size is its picture's larger side; without a picture, a square.
  float aspectW = 1;
  float aspectH = 1;
  if (sprite && sprite->width() > 0 && sprite->height() > 0) {
    const float larger = std::max(sprite->width(), sprite->height());
    aspectW = sprite->width() / larger;
    aspectH = sprite->height() / larger;
  }
  for (const Particle& p : system.particles()) {
    if (!(p.size > 0) || !(p.color.a > 0)) continue;
    const Vec2 at = system.WorldPosition(p);
    // A rotated picture stays within a circle of its size around its centre.
    const Rect bounds{at.x - p.size, at.y - p.size, 2 * p.size, 2 * p.size};
    if (!Overlaps(bounds, view.rect)) continue;
    const Vec2 centre = view.ToScreen(at);
    const float w = p.size * aspectW * view.pixelsPerUnit;
    const float h = p.size * aspectH * view.pixelsPerUnit;
    const Rect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    if (sprite)
      painter.DrawSprite(*sprite, dst, -p.rotation, {0.5f, 0.5f}, p.color, system.settings.glow);
    else
      painter.FillRect(dst, p.color);
  }
}

}  // namespace engine
