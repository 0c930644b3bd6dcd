// Reads a picture's size from its file without decoding it: the root <svg> element's width and
// height (or its viewBox), or a PNG's header. Loaded sprites are cached by path and
// pixels-per-unit so every user of a picture shares one description.
#include "engine/render/Sprite.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/AssetPath.h"
#include "engine/FloatText.h"
#include "engine/render/SvgFill.h"
#include "engine/render/SvgPoints.h"
#include "engine/render/SvgSpace.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The largest side a picture may declare. Rasterising allocates width x height pixels, so a
// picture claiming 100000 x 100000 would ask for 40 GB before anything is drawn; the game's art
// is at most about 1000 pixels a side, and 8192 is what every GPU takes as one texture.
constexpr float kMaxPictureSide = 8192;

struct PixelSize {
  float width = 0;
  float height = 0;
};

// Either a size or the reason there is none; with a size, the fill of a picture that is only
// colour.
struct SizeResult {
  std::optional<PixelSize> size;
  std::string error;
  std::shared_ptr<const Gradient> fill;
};

SizeResult Fail(std::string reason) {
  return {std::nullopt, std::move(reason), nullptr};
}

std::optional<float> ParseNumber(std::string_view s, std::string_view* rest = nullptr) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const std::optional<FloatPrefix> number = ParseFloatPrefix(s);
  if (!number) return std::nullopt;
  if (rest) *rest = s.substr(number->length);
  return number->value;
}

// An SVG length in pixels (user units at 96 per inch); null for relative units such as "%" or
// "em", which have no size of their own.
std::optional<float> ParseLength(std::string_view text) {
  std::string_view unit;
  const auto number = ParseNumber(TrimSvgSpace(text), &unit);
  if (!number) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, float>, 7> kUnits{{{"", 1},
                                                                             {"px", 1},
                                                                             {"pt", 96.0f / 72},
                                                                             {"pc", 16},
                                                                             {"in", 96},
                                                                             {"cm", 96 / 2.54f},
                                                                             {"mm", 96 / 25.4f}}};
  for (const auto& [name, pixels] : kUnits) {
    if (TrimSvgSpace(unit) == name) return *number * pixels;
  }
  return std::nullopt;
}

// "min-x min-y width height", separated by spaces and/or commas.
std::optional<PixelSize> ParseViewBox(std::string_view text) {
  std::array<float, 4> v{};
  for (float& out : v) {
    while (!text.empty() && (IsSvgSpace(text.front()) || text.front() == ','))
      text.remove_prefix(1);
    const auto number = ParseNumber(text, &text);
    if (!number) return std::nullopt;
    out = *number;
  }
  if (!TrimSvgSpace(text).empty()) return std::nullopt;
  return PixelSize{v[2], v[3]};
}

// Skips the prolog (XML declaration, comments, doctype, processing instructions) and returns the
// position of the root element's '<', or npos.
size_t FindRootElement(std::string_view doc) {
  size_t i = 0;
  if (doc.starts_with("\xEF\xBB\xBF")) i = 3;
  while (i < doc.size()) {
    while (i < doc.size() && IsSvgSpace(doc[i])) ++i;
    const std::string_view at = doc.substr(i);
    if (at.starts_with("<?")) {
      const size_t end = doc.find("?>", i);
      if (end == std::string_view::npos) return std::string_view::npos;
      i = end + 2;
    } else if (at.starts_with("<!--")) {
      const size_t end = doc.find("-->", i);
      if (end == std::string_view::npos) return std::string_view::npos;
      i = end + 3;
    } else if (at.starts_with("<!")) {
      // A doctype, possibly with an internal subset in brackets.
      int depth = 0;
      for (; i < doc.size(); ++i) {
        if (doc[i] == '[') ++depth;
        if (doc[i] == ']') --depth;
        if (doc[i] == '>' && depth <= 0) break;
      }
      if (i >= doc.size()) return std::string_view::npos;
      ++i;
    } else if (at.starts_with("<")) {
      return i;
    } else {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// The attributes of the start tag beginning at `tag` (just after the element name).
std::map<std::string, std::string, std::less<>> ReadAttributes(std::string_view tag,
                                                               bool& complete) {
  std::map<std::string, std::string, std::less<>> attributes;
  size_t i = 0;
  complete = false;
  while (i < tag.size()) {
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size()) break;
    if (tag[i] == '>' || tag[i] == '/') {
      complete = true;
      break;
    }
    const size_t nameStart = i;
    while (i < tag.size() && !IsSvgSpace(tag[i]) && tag[i] != '=' && tag[i] != '>') ++i;
    const std::string name(tag.substr(nameStart, i - nameStart));
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      attributes.emplace(name, "");
      continue;
    }
    ++i;
    while (i < tag.size() && IsSvgSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
    const char quote = tag[i++];
    const size_t end = tag.find(quote, i);
    if (end == std::string_view::npos) break;
    attributes.emplace(name, std::string(tag.substr(i, end - i)));
    i = end + 1;
  }
  return attributes;
}

SizeResult ReadSvgSize(std::string_view doc) {
  const size_t root = FindRootElement(doc);
  if (root == std::string_view::npos) return Fail("not an SVG document (no root element)");
  std::string_view tag = doc.substr(root + 1);
  size_t nameEnd = 0;
  while (nameEnd < tag.size() && !IsSvgSpace(tag[nameEnd]) && tag[nameEnd] != '>' &&
         tag[nameEnd] != '/')
    ++nameEnd;
  std::string_view element = tag.substr(0, nameEnd);
  if (const size_t colon = element.find(':'); colon != std::string_view::npos)
    element.remove_prefix(colon + 1);  // a namespace prefix, as in <svg:svg>
  if (element != "svg") return Fail("root element is <" + std::string(element) + ">, not <svg>");

  bool complete = false;
  const auto attributes = ReadAttributes(tag.substr(nameEnd), complete);
  if (!complete) return Fail("unterminated <svg> start tag");

  auto attribute = [&](std::string_view name) -> const std::string* {
    const auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
  };
  const std::string* widthText = attribute("width");
  const std::string* heightText = attribute("height");
  const std::string* viewBoxText = attribute("viewBox");
  // Filled in two steps: g++ 12 at -O3 misreads the conditional form as maybe-uninitialised.
  std::optional<float> width;
  std::optional<float> height;
  if (widthText) width = ParseLength(*widthText);
  if (heightText) height = ParseLength(*heightText);
  std::optional<PixelSize> viewBox;
  if (viewBoxText) {
    viewBox = ParseViewBox(*viewBoxText);
    if (!viewBox) return Fail("malformed viewBox \"" + *viewBoxText + "\"");
    if (viewBox->width <= 0 || viewBox->height <= 0)
      return Fail("viewBox \"" + *viewBoxText + "\" has no area");
  }

  PixelSize size;
  if (width && height) {
    size = {*width, *height};
  } else if (viewBox) {
    // A single given length scales the viewBox, keeping its aspect.
    size = *viewBox;
    if (width) size = {*width, *width * viewBox->height / viewBox->width};
    if (height) size = {*height * viewBox->width / viewBox->height, *height};
  } else if (widthText && !width) {
    return Fail("width \"" + *widthText + "\" is not a length and there is no viewBox");
  } else if (heightText && !height) {
    return Fail("height \"" + *heightText + "\" is not a length and there is no viewBox");
  } else {
    return Fail("<svg> has neither width and height nor a viewBox");
  }
  if (!(size.width > 0) || !(size.height > 0)) return Fail("picture size is not positive");
  return {size, {}, nullptr};
}

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

SizeResult ReadPngSize(std::string_view data) {
  // Signature, then the IHDR chunk: length, type, width and height as big-endian 32-bit values.
  if (data.size() < 24 || data.substr(12, 4) != "IHDR") return Fail("truncated PNG header");
  auto be32 = [&](size_t at) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  };
  const std::uint32_t width = be32(16);
  const std::uint32_t height = be32(20);
  if (width == 0 || height == 0) return Fail("PNG header gives an empty picture");
  return {PixelSize{static_cast<float>(width), static_cast<float>(height)}, {}, nullptr};
}

SizeResult ReadPictureSize(const std::string& path) {
  std::string unusable;
  if (!IsUsablePath(path, unusable)) return Fail(unusable);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Fail("is a folder, not a picture");
  if (!fs::is_regular_file(path, ec)) {
    return Fail(ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "file not found");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open the file");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) return Fail("empty file");
  if (std::string_view(data).starts_with(kPngSignature)) return ReadPngSize(data);
  SizeResult svg = ReadSvgSize(data);
  if (svg.size) {
    const std::size_t points = CountSvgPoints(data);
    if (points > kMaxPicturePoints) {
      return Fail("has " + std::to_string(points) + " points, more than " +
                  std::to_string(kMaxPicturePoints) + " a picture may have");
    }
    if (std::optional<Gradient> fill = ReadSvgFill(data))
      svg.fill = std::make_shared<const Gradient>(std::move(*fill));
  }
  return svg;
}

struct CacheEntry {
  SpritePtr sprite;
  fs::file_time_type modified;
};

// Keyed by absolute path and pixels per unit. A file changed on disk is read again.
std::mutex gCacheMutex;
std::map<std::pair<std::string, float>, CacheEntry> gCache;

}  // namespace

SpritePtr LoadSprite(const std::string& path, float pixelsPerUnit, std::string* error) {
  auto refuse = [&](const std::string& reason) {
    std::cerr << "SPRITE: " << path << ": " << reason << "\n";
    if (error) *error = reason;
    return nullptr;
  };
  if (!(pixelsPerUnit > 0)) return refuse("pixelsPerUnit must be positive");
  if (std::string unusable; !IsUsablePath(path, unusable)) return refuse(unusable);
  std::error_code ec;
  const std::string absolute = fs::absolute(path, ec).lexically_normal().string();
  const auto modified = fs::last_write_time(path, ec);

  const std::lock_guard lock(gCacheMutex);
  const auto key = std::make_pair(absolute, pixelsPerUnit);
  if (const auto it = gCache.find(key);
      it != gCache.end() && !ec && it->second.modified == modified)
    return it->second.sprite;

  SizeResult result = ReadPictureSize(path);
  if (result.size &&
      (result.size->width > kMaxPictureSide || result.size->height > kMaxPictureSide)) {
    std::ostringstream declared;
    declared << "declares " << result.size->width << " x " << result.size->height
             << " pixels, more than " << kMaxPictureSide << " a side";
    result = Fail(declared.str());
  }
  if (!result.size) {
    gCache.erase(key);
    return refuse(result.error);
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = fs::path(path).stem().string();
  sprite->path = absolute;
  sprite->pixelWidth = result.size->width;
  sprite->pixelHeight = result.size->height;
  sprite->pixelsPerUnit = pixelsPerUnit;
  sprite->fill = std::move(result.fill);
  gCache[key] = {sprite, modified};
  return sprite;
}

}  // namespace engine
