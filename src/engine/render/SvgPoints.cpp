// A single pass over an SVG document's text: start tags are recognised by name, and the numbers
// in their shape attributes are counted where a number starts.
#include "engine/render/SvgPoints.h"

#include <array>

namespace engine {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// How many numbers `text` holds, as a path or points list writes them: "1.5.5" is two, "1e-3"
// one, "10-5" two.
std::size_t CountNumbers(std::string_view text) {
  std::size_t count = 0;
  bool inNumber = false;
  bool dot = false;
  bool exponent = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      if (!inNumber) ++count, dot = false, exponent = false;
      inNumber = true;
    } else if (c == '.') {
      if (!inNumber || dot || exponent) ++count, exponent = false;
      inNumber = true;
      dot = true;
    } else if ((c == 'e' || c == 'E') && inNumber && !exponent) {
      exponent = true;
      if (i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '+')) ++i;
    } else {
      inNumber = false;
    }
  }
  return count;
}

// The value of attribute `name` in the start tag text `tag` (after the element's name), or an
// empty view.
std::string_view Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at > 0 && IsNameChar(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
      ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
      ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return tag.substr(i + 1);
    return tag.substr(i + 1, end - i - 1);
  }
  return {};
}

}  // namespace

std::size_t CountSvgPoints(std::string_view doc) {
  constexpr std::array<std::string_view, 4> kBasicShapes{"rect", "circle", "ellipse", "line"};
  constexpr std::size_t kBasicShapePoints = 4;
  std::size_t points = 0;
  for (std::size_t open = doc.find('<'); open != std::string_view::npos;
       open = doc.find('<', open + 1)) {
    std::size_t nameEnd = open + 1;
    while (nameEnd < doc.size() && IsNameChar(doc[nameEnd])) ++nameEnd;
    std::string_view name = doc.substr(open + 1, nameEnd - open - 1);
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    const bool path = name == "path";
    const bool poly = name == "polyline" || name == "polygon";
    if (!path && !poly) {
      for (std::string_view shape : kBasicShapes) points += name == shape ? kBasicShapePoints : 0;
      continue;
    }
    // The tag ends at the first '>' outside quotes; its attributes are read up to there.
    std::size_t end = nameEnd;
    char quote = 0;
    for (; end < doc.size(); ++end) {
      const char c = doc[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    const std::string_view tag = doc.substr(nameEnd, end - nameEnd);
    points += (CountNumbers(Attribute(tag, path ? "d" : "points")) + 1) / 2;
    open = end < doc.size() ? end : doc.size() - 1;
  }
  return points;
}

}  // namespace engine
