#include "app/ScreenText.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Application.h"
#include "engine/ui/RectTransform.h"
#include "screens/UIManager.h"

namespace game {
namespace {

// The screen sizes a run may ask for: every phone and tablet fits, and the offscreen renderer
// can make a surface of the largest (4096 x 4096 x 4 bytes, 64 MiB) without failing.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;

// "1080x2340" -> 1080, 2340.
bool ParseSize(const std::string& text, int& w, int& h) {
  char x = 0;
  std::istringstream in(text);
  return (in >> w >> x >> h) && (x == 'x' || x == 'X') && in.eof() && w > 0 && h > 0;
}

// "0,102,1080,2148" -> the rectangle.
bool ParseRect(const std::string& text, engine::Rect& r) {
  char c1 = 0, c2 = 0, c3 = 0;
  std::istringstream in(text);
  return (in >> r.x >> c1 >> r.y >> c2 >> r.width >> c3 >> r.height) && in.eof() && c1 == ',' &&
         c2 == ',' && c3 == ',' && r.width > 0 && r.height > 0;
}

std::string Printed(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

bool SidesFit(const engine::Screen& s) {
  return s.width >= kMinScreenSide && s.width <= kMaxScreenSide && s.height >= kMinScreenSide &&
         s.height <= kMaxScreenSide;
}

bool SafeAreaFits(const engine::Screen& s) {
  const engine::Rect& r = s.safeArea;
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= s.width &&
         r.y + r.height <= s.height;
}

std::string SidesMessage(const engine::Screen& s) {
  return Printed("%dx%d cannot be drawn; each side must be %d to %d pixels", s.width, s.height,
                 kMinScreenSide, kMaxScreenSide);
}

nlohmann::json Numbers(engine::Rect r) {
  return {r.x, r.y, r.width, r.height};
}

}  // namespace

ScreenFault ReadScreen(const std::string& size, const std::string& safeArea,
                       engine::Screen& screen) {
  using Part = ScreenFault::Part;
  engine::Screen s = screen;
  if (!size.empty() && !ParseSize(size, s.width, s.height)) {
    return {Part::Size, "expected WxH in pixels, e.g. 1080x2340, got \"" + size + "\""};
  }
  if (!SidesFit(s)) return {Part::Size, SidesMessage(s)};
  s.safeArea = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  if (!safeArea.empty() && (!ParseRect(safeArea, s.safeArea) || !SafeAreaFits(s))) {
    return {Part::SafeArea, Printed("expected X,Y,W,H inside the %dx%d screen, got \"%s\"", s.width,
                                    s.height, safeArea.c_str())};
  }
  screen = s;
  return {};
}

ScreenFault CheckScreen(const engine::Screen& screen) {
  using Part = ScreenFault::Part;
  if (!SidesFit(screen)) return {Part::Size, SidesMessage(screen)};
  if (!SafeAreaFits(screen)) {
    const engine::Rect& r = screen.safeArea;
    return {Part::SafeArea, Printed("%g,%g,%g,%g does not lie inside the %dx%d screen", r.x, r.y,
                                    r.width, r.height, screen.width, screen.height)};
  }
  return {};
}

nlohmann::json DumpScreen(const engine::Application& app) {
  const engine::Screen& s = app.screen();
  nlohmann::json header = nullptr;
  if (const UIManager* ui = app.FindComponent<UIManager>()) {
    if (const engine::GameObject* group = ui->_groupHeaderUI.get()) {
      header = Numbers(engine::PlaceUi(*group).rect);
    }
  }
  return {{"size", {s.width, s.height}}, {"safeArea", Numbers(s.safeArea)}, {"header", header}};
}

}  // namespace game
