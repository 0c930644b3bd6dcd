// Frame drawing: the world through the main camera, then the overlays.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

bool Overlaps(Rect a, Rect b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

}  // namespace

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
  return backend_->PollEvents(app_.input(), app_.screen());
}

Renderer::OverlayId Renderer::AddOverlay(Overlay draw) {
  const OverlayId id = nextOverlay_++;
  overlays_.emplace_back(id, std::move(draw));
  return id;
}

void Renderer::RemoveOverlay(OverlayId id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

std::vector<SpriteRenderer*> Renderer::VisibleSprites() const {
  std::vector<SpriteRenderer*> sprites = app_.FindComponents<SpriteRenderer>();
  std::erase_if(sprites, [](const SpriteRenderer* s) { return !s->IsVisible(); });
  std::sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  return sprites;
}

void Renderer::DrawFrame() {
  const Screen& screen = app_.screen();
  if (backend_->Width() != screen.width || backend_->Height() != screen.height)
    backend_->Resize(screen.width, screen.height);
  const Camera* camera = Camera::Main(app_);
  backend_->Begin(camera ? camera->backgroundColor : Color::Black());
  Painter& painter = backend_->painter();
  if (camera) DrawSprites(*camera, painter);
  // A copy: an overlay may add or remove overlays while it draws.
  const auto overlays = overlays_;
  for (const auto& [id, draw] : overlays) draw(painter);
}

void Renderer::DrawSprites(const Camera& camera, Painter& painter) const {
  const float width = static_cast<float>(painter.Width());
  const float height = static_cast<float>(painter.Height());
  if (width <= 0 || height <= 0 || camera.orthographicSize <= 0) return;
  const Vec3 centre = camera.transform().position();
  const float pixelsPerUnit = height / (2 * camera.orthographicSize);
  const Rect view{centre.x - width / 2 / pixelsPerUnit, centre.y - camera.orthographicSize,
                  width / pixelsPerUnit, 2 * camera.orthographicSize};

  for (const SpriteRenderer* s : VisibleSprites()) {
    if (!Overlaps(s->bounds(), view)) continue;
    const SpritePlacement p = s->placement();
    const float w = p.width * pixelsPerUnit;
    const float h = p.height * pixelsPerUnit;
    const Vec2 origin{width / 2 + (p.origin.x - centre.x) * pixelsPerUnit,
                      height / 2 - (p.origin.y - centre.y) * pixelsPerUnit};
    // The placement's pivot is measured from the bottom; the screen's y runs down.
    const Vec2 pivot{p.pivot.x, 1 - p.pivot.y};
    const Rect dst{origin.x - pivot.x * w, origin.y - pivot.y * h, w, h};
    painter.DrawSpriteFlipped(*s->sprite, dst, -p.degrees, pivot, s->color,
                              s->GetFloat(SpriteRenderer::kGlow), p.mirrorX, p.mirrorY);
  }
}

}  // namespace engine
