// Walks the drawn user interface the way the painter does (UiTree) and judges what it finds
// against the layout rules of every screen.
#include "ScreenLayout.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/SdlSession.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRecordingBackend.h"
#include "engine/services/Ads.h"
#include "engine/services/ServiceOverlay.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "scene/GameScene.h"
#include "scenery/BGCtr.h"
#include "services/AdDisplayer.h"

namespace game::testing {
namespace {

using Kind = LayoutElement::Kind;

// Rects that only touch, or overlap by less than this, are apart (rounding of the layout).
constexpr float kSlack = 1.0f;
// A plain translucent image this large is a dimming layer, whatever it covers.
constexpr float kDimmingShare = 0.5f;
// Glyphs may reach this far out of their box, in pixels: the rounding of the layout.
constexpr float kInkSlack = 1.0f;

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

float ScreenScale(const engine::Screen& s) {
  const engine::Rect& safe = s.safeArea;
  return std::min(safe.width / 640, safe.height / 1136);
}

namespace {

engine::Rect ScreenRect(const engine::Screen& s) {
  return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

// The device reports the safe rect from the bottom left; the layout is y down.
engine::Rect SafeRect(const engine::Screen& s) {
  return {s.safeArea.x, s.height - s.safeArea.y - s.safeArea.height, s.safeArea.width,
          s.safeArea.height};
}

// The banner strip when one is shown.
bool BannerStrip(engine::Application& app, engine::Rect& strip) {
  if (!app.services().ads().IsBannerShowing()) return false;
  const engine::OverlayLayout layout = engine::LayoutOverlay(app.screen());
  const AdDisplayer* ads = app.FindComponent<AdDisplayer>();
  const bool top = ads && ads->bannerAdPosition == AdDisplayer::BannerAdPos::Top;
  strip = top ? layout.bannerTop : layout.bannerBottom;
  return true;
}

// Measures texts as the game's painter lays them out, with the same fonts.
class TextMeasurer {
 public:
  TextMeasurer() {
    std::string error;
    session_ = engine::SdlSession::Open(false, error);
    if (session_) surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) painter_ = std::make_unique<engine::SdlPainter>(surface_);
  }
  engine::TextMeasure Measure(const DrawnLabel& label) {
    return painter_ ? painter_->MeasureText(label.text, label.style, label.box)
                    : engine::TextMeasure{};
  }
  bool IsReady() const { return painter_ != nullptr; }

 private:
  std::unique_ptr<engine::SdlSession> session_;
  SDL_Surface* surface_ = nullptr;  // kept for the process's life, as the painter needs it
  std::unique_ptr<engine::SdlPainter> painter_;
};

TextMeasurer& Measurer() {
  static TextMeasurer measurer;
  return measurer;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

std::string Describe(const DrawnLabel& l) {
  return l.name + " " + Quoted(l.text) + " " + Describe(l.box);
}

engine::Rect Clip(engine::Rect r, engine::Rect to) {
  const float x0 = std::max(r.x, to.x);
  const float y0 = std::max(r.y, to.y);
  const float x1 = std::min(r.x + r.width, to.x + to.width);
  const float y1 = std::min(r.y + r.height, to.y + to.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

const engine::GameObject& RootOf(const engine::GameObject& o) {
  return o.parent() ? RootOf(*o.parent()) : o;
}

// Whether any ancestor (or the object itself) carries the background or is the ground.
bool IsSkyOrGround(const engine::GameObject& o) {
  for (const engine::GameObject* p = &o; p; p = p->parent()) {
    if (p->GetComponent<BGCtr>() || p->name() == "Ground") return true;
  }
  return false;
}

// The cameras whose pictures are seen: the last one that clears the screen and those after it.
std::vector<const engine::Camera*> SeenCameras(engine::Application& app) {
  std::vector<const engine::Camera*> seen;
  for (const engine::Camera* c : engine::Camera::AllInDrawOrder(app)) {
    if (c->clearFlags == engine::CameraClear::SolidColor) seen.clear();
    seen.push_back(c);
  }
  return seen;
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
      const auto* button = o.GetComponent<engine::Button>();
      const auto* face = o.GetComponent<engine::Image>();
      // A button that draws nothing (a hit area over its group) hides nothing.
      if (button && button->enabled() && face && face->enabled() && face->color.a > 0) {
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
  const engine::Rect screen = ScreenRect(s);
  const engine::Rect safe = SafeRect(s);
  engine::Rect bannerRect;
  const bool banner = BannerStrip(app, bannerRect);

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

std::vector<DrawnLabel> DrawnLabels(engine::Application& app,
                                    const std::vector<LayoutElement>& elements,
                                    const std::function<void(engine::Renderer&)>& extra) {
  auto recording = std::make_unique<engine::TextRecordingBackend>(
      std::make_unique<engine::NullBackend>(app.screen()));
  const engine::TextRecordingBackend& backend = *recording;
  engine::Renderer renderer(app, std::move(recording));
  AddGameOverlays(renderer, app);
  if (extra) extra(renderer);
  renderer.Render();
  std::vector<DrawnLabel> labels;
  for (const engine::DrawnText& drawn : backend.texts()) {
    DrawnLabel label{"world or overlay text", drawn.text, drawn.style, drawn.box, -1};
    for (const LayoutElement& e : elements) {
      if (e.kind == Kind::Text && SameRect(e.rect, drawn.box)) {
        label.name = e.name;
        label.layer = e.layer;
        break;
      }
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

std::vector<std::string> TextFaults(engine::Application& app,
                                    const std::vector<DrawnLabel>& labels) {
  TextMeasurer& measurer = Measurer();
  if (!measurer.IsReady()) return {"texts cannot be measured: " + std::string(SDL_GetError())};
  const float scale = ScreenScale(app.screen());
  const int smallest = static_cast<int>(std::ceil(kMinTextPixels * scale - 0.01f));
  int top = -1;
  for (const DrawnLabel& l : labels) top = std::max(top, l.layer);
  std::vector<std::string> faults;
  for (const DrawnLabel& l : labels) {
    if (l.layer >= 0 && l.layer != top) continue;
    if (l.text.find_first_not_of(" \n") == std::string::npos) continue;
    const engine::TextMeasure m = measurer.Measure(l);
    if (!m.measured) {
      faults.push_back(Describe(l) + " cannot be laid out");
      continue;
    }
    const int holds = std::max(1, static_cast<int>((l.box.height + kSlack) / m.lineSkip));
    if (m.lines > holds) {
      faults.push_back(Describe(l) + " wraps to " + std::to_string(m.lines) +
                       " lines where its box holds " + std::to_string(holds));
    }
    // The outline is a halo around the glyphs and may reach past the box by its width.
    const float ring =
        l.style.outlineColor.a > 0 ? std::ceil(l.style.outlineWidth * m.pixelSize) : 0;
    const float slack = kInkSlack + ring;
    const engine::Rect inkArea{l.box.x - slack, l.box.y - slack, l.box.width + 2 * slack,
                               l.box.height + 2 * slack};
    if (m.ink.width > 0 && !Covers(inkArea, m.ink)) {
      faults.push_back(Describe(l) + " draws its glyphs out of its box, at " + Describe(m.ink));
    }
    if (m.pixelSize < smallest) {
      faults.push_back(Describe(l) + " is drawn at " + std::to_string(m.pixelSize) + " px, below " +
                       std::to_string(smallest) + " px");
    }
  }
  return faults;
}

std::vector<std::string> OutsideSafeAreaFaults(engine::Application& app) {
  const engine::Rect screen = ScreenRect(app.screen());
  const engine::Rect safe = SafeRect(app.screen());
  std::vector<std::string> faults;
  engine::Rect strip;
  if (BannerStrip(app, strip) && !Covers(safe, strip)) {
    faults.push_back("the banner " + Describe(strip) + " lies outside the safe area " +
                     Describe(safe));
  }
  for (const engine::Camera* camera : SeenCameras(app)) {
    for (const engine::SpriteRenderer* s : app.FindComponents<engine::SpriteRenderer>()) {
      const engine::GameObject& o = s->gameObject();
      if (!s->IsVisible() || !camera->SeesLayer(o.layer()) || IsSkyOrGround(o)) continue;
      const engine::Rect b = s->bounds();
      const engine::Vec2 p0 = camera->WorldToScreenPoint({b.x, b.y + b.height, 0});
      const engine::Vec2 p1 = camera->WorldToScreenPoint({b.x + b.width, b.y, 0});
      const engine::Rect drawn{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
      // Only what lies on the screen is seen; a backdrop over all of it is the screen's sky.
      const engine::Rect seen = Clip(drawn, screen);
      if (seen.width <= kSlack || seen.height <= kSlack || Covers(safe, seen) ||
          Covers(drawn, screen)) {
        continue;
      }
      faults.push_back("world picture " + PathOf(o, RootOf(o)) + " " + Describe(drawn) +
                       " lies outside the safe area " + Describe(safe));
    }
  }
  return faults;
}

}  // namespace game::testing
