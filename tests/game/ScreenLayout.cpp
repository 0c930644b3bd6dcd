// Walks the drawn user interface the way the painter does (UiTree) and judges what it finds
// against the layout rules of every screen.
#include "ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Ads.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"

namespace game::testing {
namespace {

using Kind = LayoutElement::Kind;

// Rects that only touch, or overlap by less than this, are apart (rounding of the layout).
constexpr float kSlack = 1.0f;
// A plain translucent image this large is a dimming layer, whatever it covers.
constexpr float kDimmingShare = 0.5f;
// The banner strip, in reference pixels, along the bottom of the screen.
constexpr float kBannerHeight = 50;

std::string PathOf(const engine::GameObject& o, const engine::GameObject& canvas) {
  if (&o == &canvas || !o.parent()) return o.name();
  return PathOf(*o.parent(), canvas) + "/" + o.name();
}

bool SameRect(engine::Rect a, engine::Rect b) {
  return std::abs(a.x - b.x) < kSlack && std::abs(a.y - b.y) < kSlack &&
         std::abs(a.width - b.width) < kSlack && std::abs(a.height - b.height) < kSlack;
}

bool Covers(engine::Rect outer, engine::Rect inner) {
  return outer.x <= inner.x + kSlack && outer.y <= inner.y + kSlack &&
         outer.x + outer.width >= inner.x + inner.width - kSlack &&
         outer.y + outer.height >= inner.y + inner.height - kSlack;
}

bool Overlap(engine::Rect a, engine::Rect b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

// A backdrop stretched over its parent belongs to the parent: the group it is drawn behind.
const engine::GameObject* HolderOf(const engine::GameObject& o) {
  const engine::GameObject* holder = &o;
  while (holder->parent() && !holder->GetComponent<engine::Canvas>() &&
         SameRect(engine::PlaceUi(*holder).rect, engine::PlaceUi(*holder->parent()).rect)) {
    holder = holder->parent();
  }
  return holder;
}

bool IsAncestorOrSelf(const engine::GameObject* a, const engine::GameObject* b) {
  for (const engine::GameObject* o = b; o; o = o->parent()) {
    if (o == a) return true;
  }
  return false;
}

// An element may sit on what holds it: a caption on its button, a label on its plate.
// Pictures stacked on one spot of one parent are layers of a single picture.
bool MayOverlap(const LayoutElement& a, const LayoutElement& b) {
  if (IsAncestorOrSelf(a.holder, b.holder) || IsAncestorOrSelf(b.holder, a.holder)) return true;
  return a.kind == Kind::Picture && b.kind == Kind::Picture && SameRect(a.rect, b.rect) &&
         a.holder->parent() == b.holder->parent();
}

std::string Describe(engine::Rect r) {
  std::ostringstream out;
  out << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
  return out.str();
}

std::string Describe(const LayoutElement& e) {
  return e.name + " " + Describe(e.rect);
}

// Separating axes of a convex quadrilateral and an axis-aligned rect.
bool QuadOverlaps(const engine::Vec2 (&q)[4], engine::Rect r) {
  const engine::Vec2 box[4] = {{r.x + kSlack, r.y + kSlack},
                               {r.x + r.width - kSlack, r.y + kSlack},
                               {r.x + r.width - kSlack, r.y + r.height - kSlack},
                               {r.x + kSlack, r.y + r.height - kSlack}};
  std::vector<engine::Vec2> axes = {{1, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const engine::Vec2 edge{q[(i + 1) % 4].x - q[i].x, q[(i + 1) % 4].y - q[i].y};
    axes.push_back({-edge.y, edge.x});
  }
  for (const engine::Vec2 axis : axes) {
    float qMin = INFINITY, qMax = -INFINITY, bMin = INFINITY, bMax = -INFINITY;
    for (const engine::Vec2 p : q) {
      const float d = p.x * axis.x + p.y * axis.y;
      qMin = std::min(qMin, d);
      qMax = std::max(qMax, d);
    }
    for (const engine::Vec2 p : box) {
      const float d = p.x * axis.x + p.y * axis.y;
      bMin = std::min(bMin, d);
      bMax = std::max(bMax, d);
    }
    if (qMax <= bMin || bMax <= qMin) return false;
  }
  return true;
}

std::string Describe(const WorldMark& m) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const engine::Vec2 p : m.corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return m.name + " " + Describe(engine::Rect{x0, y0, x1 - x0, y1 - y0});
}

// A sprite of the camera's world that fills the whole screen: a stage's backdrop.
bool DrawsBackdrop(engine::Application& app, const engine::Camera& camera, engine::Rect screen) {
  for (const engine::SpriteRenderer* s : app.FindComponents<engine::SpriteRenderer>()) {
    const engine::GameObject& o = s->gameObject();
    if (!s->enabled() || !s->sprite || s->color.a <= 0 || !o.IsActiveInHierarchy() ||
        !(camera.cullingMask & (1u << o.layer()))) {
      continue;
    }
    const engine::Rect b = s->bounds();
    const engine::Vec2 p0 = camera.WorldToScreenPoint({b.x, b.y + b.height, 0});
    const engine::Vec2 p1 = camera.WorldToScreenPoint({b.x + b.width, b.y, 0});
    if (Covers({p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, screen)) return true;
  }
  return false;
}

}  // namespace

std::vector<LayoutElement> ShownElements(engine::Application& app) {
  std::vector<LayoutElement> out;
  const engine::Rect screen{0, 0, static_cast<float>(app.screen().width),
                            static_cast<float>(app.screen().height)};
  const float screenArea = screen.width * screen.height;
  int layer = 0;
  const engine::Camera* lastCamera = nullptr;
  bool first = true;
  for (engine::Canvas* canvas : engine::CanvasesInDrawOrder(app)) {
    const engine::Camera* camera = canvas->PassCamera();
    // A later camera that clears the screen, or draws a backdrop over all of it, lies over every
    // canvas drawn before it.
    if (!first && camera && camera != lastCamera &&
        (camera->clearFlags == engine::CameraClear::SolidColor ||
         DrawsBackdrop(app, *camera, screen))) {
      ++layer;
    }
    first = false;
    lastCamera = camera;
    const engine::GameObject& root = canvas->gameObject();
    engine::WalkCanvas(*canvas, [&](engine::GameObject& o, const engine::GroupState& groups) {
      if (groups.alpha <= 0) return;
      const engine::Rect rect = engine::PlaceUi(o).rect;
      auto add = [&](Kind kind, engine::Rect r) {
        out.push_back({kind, PathOf(o, root), r, HolderOf(o), layer});
      };
      if (const auto* button = o.GetComponent<engine::Button>(); button && button->enabled()) {
        add(Kind::Button, rect);
      } else if (const auto* image = o.GetComponent<engine::Image>();
                 image && image->enabled() && image->color.a > 0) {
        const engine::Rect drawn = image->sprite ? image->FitSprite(rect) : rect;
        if (Covers(drawn, screen) || (!image->sprite && image->color.a < 1 &&
                                      drawn.width * drawn.height >= kDimmingShare * screenArea)) {
          // Everything drawn before lies under this layer: dimmed, or hidden when opaque.
          ++layer;
          add(image->color.a * groups.alpha < 1 ? Kind::Dimming : Kind::Cover, drawn);
        } else {
          add(Kind::Picture, drawn);
        }
      }
      if (const auto* text = o.GetComponent<engine::Text>();
          text && text->enabled() && !text->text.empty() && text->color.a > 0) {
        add(Kind::Text, rect);
      }
    });
  }
  return out;
}

WorldMark MarkOnScreen(engine::Application& app, const engine::GameObject& object,
                       engine::Vec2 localSize, const std::string& name) {
  const engine::Camera* camera = engine::Camera::Main(app);
  WorldMark mark{name, {}};
  const engine::Vec2 half{localSize.x / 2, localSize.y / 2};
  const engine::Vec2 local[4] = {
      {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  for (int i = 0; i < 4; ++i) {
    mark.corners[i] =
        camera->WorldToScreenPoint(object.transform().TransformPoint({local[i].x, local[i].y, 0}));
  }
  return mark;
}

std::vector<std::string> LayoutFaults(engine::Application& app,
                                      const std::vector<LayoutElement>& elements,
                                      const std::vector<WorldMark>& marks) {
  std::vector<std::string> faults;
  const engine::Screen& s = app.screen();
  const engine::Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  // The device reports the safe rect from the bottom left; the elements are y down.
  const engine::Rect safe{s.safeArea.x, s.height - s.safeArea.y - s.safeArea.height,
                          s.safeArea.width, s.safeArea.height};
  const float scale = engine::CanvasScale(s, {640, 1136}, 0.5f);
  const bool banner = app.services().ads().IsBannerShowing();
  const engine::Rect bannerRect{0, screen.height - kBannerHeight * scale, screen.width,
                                kBannerHeight * scale};

  const int top = elements.empty() ? 0 : elements.back().layer;
  std::vector<const LayoutElement*> shown;
  for (const LayoutElement& e : elements) {
    if (e.kind == Kind::Dimming && !Covers(e.rect, screen)) {
      faults.push_back("dimming layer " + Describe(e) + " leaves part of the screen " +
                       Describe(screen) + " bright");
    }
    if (e.layer != top || e.kind == Kind::Dimming || e.kind == Kind::Cover) continue;
    if (!Covers(safe, e.rect)) {
      faults.push_back(Describe(e) + " lies outside the safe area " + Describe(safe));
    }
    if (banner && Overlap(e.rect, bannerRect)) {
      faults.push_back(Describe(e) + " lies under the banner " + Describe(bannerRect));
    }
    shown.push_back(&e);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (Overlap(shown[i]->rect, shown[j]->rect) && !MayOverlap(*shown[i], *shown[j])) {
        faults.push_back(Describe(*shown[j]) + " overlaps " + Describe(*shown[i]));
      }
    }
  }
  for (const WorldMark& mark : marks) {
    for (const LayoutElement* e : shown) {
      if (QuadOverlaps(mark.corners, e->rect)) {
        faults.push_back(Describe(*e) + " covers " + Describe(mark));
      }
    }
  }
  return faults;
}

}  // namespace game::testing
