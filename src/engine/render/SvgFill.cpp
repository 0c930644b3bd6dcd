// A small pass over an SVG document's tags: every element must be one a plain fill is made of,
// with only the attributes it is read for, so anything the reader does not understand leaves the
// picture to the rasteriser.
#include "engine/render/SvgFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "engine/FloatText.h"
#include "engine/render/SvgSpace.h"

namespace engine {
namespace {

using Attributes = std::map<std::string, std::string, std::less<>>;

struct Element {
  std::string name;  // without a namespace prefix
  Attributes attributes;
};

// Reads the start tag whose text (between '<' and '>') is `tag`; false when it is malformed.
bool ReadElement(std::string_view tag, Element& out) {
  if (!tag.empty() && tag.back() == '/') tag.remove_suffix(1);
  size_t i = 0;
  while (i < tag.size() && !IsSvgSpace(tag[i])) ++i;
  std::string_view name = tag.substr(0, i);
  if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  out.name = std::string(name);
  out.attributes.clear();
  while (true) {
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size()) return !out.name.empty();
    const size_t start = i;
    while (i < tag.size() && !IsSvgSpace(tag[i]) && tag[i] != '=') ++i;
    const std::string key(tag.substr(start, i - start));
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return false;
    ++i;
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
    const size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return false;
    out.attributes[key] = std::string(tag.substr(i + 1, end - i - 1));
    i = end + 1;
  }
}

// The start tags of `doc` in order, comments, declarations and end tags skipped; false when a
// tag is malformed or there is text between the tags.
bool ReadElements(std::string_view doc, std::vector<Element>& out) {
  size_t i = doc.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < doc.size()) {
    if (IsSvgSpace(doc[i])) {
      ++i;
      continue;
    }
    if (doc[i] != '<') return false;
    const std::string_view at = doc.substr(i);
    const std::string_view close = at.starts_with("<!--") ? "-->"
                                   : at.starts_with("<?") ? "?>"
                                                          : ">";
    const size_t end = doc.find(close, i);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = doc.substr(i + 1, end - i - 1);
    i = end + close.size();
    if (at.starts_with("<!") || at.starts_with("<?") || at.starts_with("</")) {
      // A doctype with an internal subset could declare entities: not a plain fill.
      if (at.starts_with("<!D") && tag.find('[') != std::string_view::npos) return false;
      continue;
    }
    Element element;
    if (!ReadElement(tag, element)) return false;
    out.push_back(std::move(element));
  }
  return true;
}

std::optional<float> Number(std::string_view text, bool percentAllowed = false) {
  text = TrimSvgSpace(text);
  const std::optional<FloatPrefix> number = ParseFloatPrefix(text);
  if (!number || !std::isfinite(number->value)) return std::nullopt;
  const std::string_view unit = TrimSvgSpace(text.substr(number->length));
  if (unit.empty() || unit == "px") return number->value;
  if (percentAllowed && unit == "%") return number->value / 100;
  return std::nullopt;
}

// `name`'s number, `fallback` when it is not given; null when it is given but not a number.
std::optional<float> NumberOr(const Attributes& a, const char* name, float fallback,
                              bool percentAllowed = false) {
  const auto it = a.find(name);
  return it == a.end() ? std::optional<float>(fallback) : Number(it->second, percentAllowed);
}

std::optional<Color> HexColour(std::string_view text) {
  text = TrimSvgSpace(text);
  if (text == "white") return Color::White();
  if (text == "black") return Color::Black();
  if (text.size() != 4 && text.size() != 7) return std::nullopt;
  if (text.front() != '#') return std::nullopt;
  unsigned value = 0;
  for (const char c : text.substr(1)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(digit);
    if (text.size() == 4) value = value << 4 | static_cast<unsigned>(digit);
  }
  return Color::Hex(value);
}

bool OnlyAttributes(const Element& e, std::initializer_list<std::string_view> allowed) {
  return std::all_of(e.attributes.begin(), e.attributes.end(), [&](const auto& a) {
    return std::find(allowed.begin(), allowed.end(), a.first) != allowed.end();
  });
}

// The picture's own box in user units: the view box, else (0, 0, width, height).
std::optional<Rect> PictureBox(const Element& svg) {
  if (const auto it = svg.attributes.find("viewBox"); it != svg.attributes.end()) {
    std::array<float, 4> v{};
    std::string_view text = it->second;
    for (float& out : v) {
      while (!text.empty() && (IsSvgSpace(text.front()) || text.front() == ','))
        text.remove_prefix(1);
      const std::optional<FloatPrefix> number = ParseFloatPrefix(text);
      if (!number) return std::nullopt;
      out = number->value;
      text.remove_prefix(number->length);
    }
    if (!TrimSvgSpace(text).empty()) return std::nullopt;
    return Rect{v[0], v[1], v[2], v[3]};
  }
  const auto width = NumberOr(svg.attributes, "width", -1);
  const auto height = NumberOr(svg.attributes, "height", -1);
  if (!width || !height) return std::nullopt;
  return Rect{0, 0, *width, *height};
}

bool Near(float a, float b, float scale) {
  return std::abs(a - b) <= 1e-4f * scale;
}

// A gradient's coordinate in user units, read as the game's rasteriser (SDL_image's nanosvg)
// reads it, so that a fill looks as its rasterised picture always has: a percentage is a fraction
// of the box from its corner, a plain number a user coordinate, in either gradientUnits (the
// filled rectangle is the picture's box, so both units share it).
std::optional<float> GradientCoordinate(const Attributes& a, const char* name,
                                        std::string_view fallback, float origin, float length) {
  const auto it = a.find(name);
  const std::string_view text =
      TrimSvgSpace(it == a.end() ? fallback : std::string_view(it->second));
  const std::optional<float> value = Number(text, true);
  if (!value) return std::nullopt;
  return text.ends_with('%') ? origin + *value * length : *value;
}

// The stops of the vertical linear gradient `gradient` over `box` (the picture, which the filled
// rectangle covers), as fractions of the box's height.
std::optional<Gradient> VerticalGradient(const Element& gradient, const std::vector<Element>& stops,
                                         const Rect& box) {
  if (!OnlyAttributes(gradient, {"id", "x1", "y1", "x2", "y2", "gradientUnits"})) return {};
  const Attributes& a = gradient.attributes;
  const auto units = a.find("gradientUnits");
  if (units != a.end() && units->second != "userSpaceOnUse" && units->second != "objectBoundingBox")
    return {};
  const auto x1 = GradientCoordinate(a, "x1", "0%", box.x, box.width);
  const auto x2 = GradientCoordinate(a, "x2", "100%", box.x, box.width);
  const auto top = GradientCoordinate(a, "y1", "0%", box.y, box.height);
  const auto bottom = GradientCoordinate(a, "y2", "0%", box.y, box.height);
  if (!x1 || !x2 || !top || !bottom) return {};
  const float scale = std::max(box.width, box.height);
  if (!Near(*x1, *x2, scale) || Near(*top, *bottom, scale)) return {};
  const float y1 = (*top - box.y) / box.height;
  const float y2 = (*bottom - box.y) / box.height;

  Gradient out;
  float last = 0;
  for (const Element& stop : stops) {
    if (!OnlyAttributes(stop, {"offset", "stop-color", "stop-opacity"})) return {};
    const auto offset = NumberOr(stop.attributes, "offset", 0, true);
    const auto opacity = NumberOr(stop.attributes, "stop-opacity", 1);
    const auto colourText = stop.attributes.find("stop-color");
    std::optional<Color> colour = colourText == stop.attributes.end()
                                      ? std::optional<Color>(Color::Black())
                                      : HexColour(colourText->second);
    if (!offset || !opacity || !colour) return {};
    // Offsets never go back (SVG takes the largest so far).
    last = std::max(last, std::clamp(*offset, 0.0f, 1.0f));
    colour->a = std::clamp(*opacity, 0.0f, 1.0f);
    out.stops.push_back({y1 + last * (y2 - y1), *colour});
  }
  if (out.stops.empty()) return {};
  if (y2 < y1) std::reverse(out.stops.begin(), out.stops.end());
  return out;
}

}  // namespace

std::optional<Gradient> ReadSvgFill(std::string_view doc) {
  std::vector<Element> elements;
  if (!ReadElements(doc, elements) || elements.empty() || elements.front().name != "svg")
    return std::nullopt;
  const Element& svg = elements.front();
  if (!OnlyAttributes(svg, {"xmlns", "xmlns:xlink", "version", "width", "height", "viewBox",
                            "preserveAspectRatio"}))
    return std::nullopt;
  const std::optional<Rect> box = PictureBox(svg);
  if (!box || !(box->width > 0) || !(box->height > 0)) return std::nullopt;

  const Element* rect = nullptr;
  std::map<std::string, std::pair<const Element*, std::vector<Element>>, std::less<>> gradients;
  std::vector<Element>* stops = nullptr;
  for (size_t i = 1; i < elements.size(); ++i) {
    const Element& e = elements[i];
    if (e.name == "defs" && e.attributes.empty()) continue;
    if (e.name == "linearGradient") {
      const auto id = e.attributes.find("id");
      if (id == e.attributes.end()) return std::nullopt;
      auto& gradient = gradients[id->second];
      gradient = {&e, {}};
      stops = &gradient.second;
    } else if (e.name == "stop" && stops) {
      stops->push_back(e);
    } else if (e.name == "rect" && !rect) {
      rect = &e;
      stops = nullptr;
    } else {
      return std::nullopt;
    }
  }
  if (!rect ||
      !OnlyAttributes(*rect, {"x", "y", "width", "height", "fill", "fill-opacity", "opacity"}))
    return std::nullopt;
  const Attributes& r = rect->attributes;
  const auto x = NumberOr(r, "x", 0);
  const auto y = NumberOr(r, "y", 0);
  const auto w = NumberOr(r, "width", 0, true);
  const auto h = NumberOr(r, "height", 0, true);
  if (!x || !y || !w || !h) return std::nullopt;
  auto side = [&](const char* name, float v, float whole) {
    const auto it = r.find(name);
    return it != r.end() && TrimSvgSpace(it->second).ends_with('%') ? v * whole : v;
  };
  const float width = side("width", *w, box->width);
  const float height = side("height", *h, box->height);
  const float scale = std::max(box->width, box->height);
  if (!Near(*x, box->x, scale) || !Near(*y, box->y, scale) || !Near(width, box->width, scale) ||
      !Near(height, box->height, scale))
    return std::nullopt;

  const auto fillOpacity = NumberOr(r, "fill-opacity", 1);
  const auto opacity = NumberOr(r, "opacity", 1);
  if (!fillOpacity || !opacity) return std::nullopt;
  const auto fill = r.find("fill");
  std::optional<Gradient> out;
  if (fill == r.end()) {
    out = Gradient{{{0, Color::Black()}}};
  } else if (std::string_view text = TrimSvgSpace(fill->second); text.starts_with("url(#")) {
    if (!text.ends_with(')')) return std::nullopt;
    const auto it = gradients.find(text.substr(5, text.size() - 6));
    if (it == gradients.end()) return std::nullopt;
    out = VerticalGradient(*it->second.first, it->second.second, *box);
  } else if (const std::optional<Color> colour = HexColour(text)) {
    out = Gradient{{{0, *colour}}};
  }
  if (!out) return std::nullopt;
  const float alpha = std::clamp(*fillOpacity, 0.0f, 1.0f) * std::clamp(*opacity, 0.0f, 1.0f);
  for (GradientStop& stop : out->stops) stop.color.a *= alpha;
  return out;
}

}  // namespace engine
