// Reading and checking particle settings from JSON; every error names the effect and the field.
#include "engine/particles/ParticleEffects.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/AssetPath.h"
#include "engine/JsonText.h"

namespace engine {
namespace {

using nlohmann::json;

// `name` in quotes, with control characters written as \xNN: a message is read as C text, which
// a NUL would cut short.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x20) {
      out += c;
      continue;
    }
    constexpr const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[(c >> 4) & 0xf];
    out += kHex[c & 0xf];
  }
  return out + "\"";
}

// Limits that keep one effect small enough to start and draw in a frame; past them a typo (an
// extra zero or three) would cost seconds and gigabytes instead of a bigger sparkle.
constexpr long kMaxCount = 10000;     // particles in a burst or alive at once
constexpr float kMaxRate = 10000;     // particles a second
constexpr float kMaxSeconds = 3600;   // emitting time and particle lifetime
constexpr float kMaxDistance = 1000;  // world units: area, sizes
constexpr float kMaxSpeed = 10000;    // world units a second, and per second squared
constexpr float kMaxDegrees = 36000;  // angles and degrees a second: a hundred turns

// Names as written in the JSON, matched with case by EaseNamed. The array size must equal the
// number of rows: a larger one would leave null names at the end, which the comparison there
// cannot take.
constexpr std::array<std::pair<const char*, Ease>, 15> kEaseNames{{
    {"Linear", Ease::Linear},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"OutBack", Ease::OutBack},
    {"InBack", Ease::InBack},
    {"OutBounce", Ease::OutBounce},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
}};

class EffectReader {
 public:
  // Keeps a reference to the JSON, not a copy, so the object must outlive the reader.
  EffectReader(const json& effect, std::string where, std::string spriteDir)
      : effect_(effect), where_(std::move(where)), spriteDir_(std::move(spriteDir)) {}

  ParticleSettings Read() const {
    if (!effect_.is_object()) throw ParticleError(where_ + ": expected an object of fields");
    // Starts from the struct's defaults, so a field absent from the JSON keeps its default.
    ParticleSettings s;
    // The handlers write into the local settings by reference, which is why the table is built
    // anew in each call. A new field needs its own row here, or its name is refused as unknown.
    const std::map<std::string, std::function<void(const std::string&, const json&)>> fields{
        {"burstCount", [&](auto& f, auto& v) { s.burstCount = Count(f, v); }},
        {"rate", [&](auto& f, auto& v) { s.rate = Between(f, Number(f, v), 0, kMaxRate); }},
        {"duration",
         [&](auto& f, auto& v) { s.duration = Between(f, Number(f, v), 0, kMaxSeconds); }},
        {"area", [&](auto& f, auto& v) { s.area = Area(f, v); }},
        {"maxParticles", [&](auto& f, auto& v) { s.maxParticles = Int(f, v, 0, kMaxCount); }},
        {"lifetime", [&](auto& f, auto& v) { s.lifetime = Range(f, v, 0, kMaxSeconds); }},
        {"startSpeed",
         [&](auto& f, auto& v) { s.startSpeed = Range(f, v, -kMaxSpeed, kMaxSpeed); }},
        {"direction",
         [&](auto& f, auto& v) {
           s.direction = Within(f, Number(f, v), -kMaxDegrees, kMaxDegrees);
         }},
        {"spread", [&](auto& f, auto& v) { s.spread = Within(f, Number(f, v), 0, 360); }},
        {"evenSpread", [&](auto& f, auto& v) { s.evenSpread = Bool(f, v); }},
        {"gravity",
         [&](auto& f, auto& v) { s.gravity = Within(f, Number(f, v), -kMaxSpeed, kMaxSpeed); }},
        {"drag", [&](auto& f, auto& v) { s.drag = Between(f, Number(f, v), 0, kMaxSpeed); }},
        {"startSize", [&](auto& f, auto& v) { s.startSize = Range(f, v, 0, kMaxDistance); }},
        {"endSize", [&](auto& f, auto& v) { s.endSize = Range(f, v, 0, kMaxDistance); }},
        {"sizeEase", [&](auto& f, auto& v) { s.sizeEase = EaseNamed(f, v); }},
        {"startColor", [&](auto& f, auto& v) { s.startColor = Colour(f, v); }},
        {"endColor", [&](auto& f, auto& v) { s.endColor = Colour(f, v); }},
        {"colorEase", [&](auto& f, auto& v) { s.colorEase = EaseNamed(f, v); }},
        {"palette", [&](auto& f, auto& v) { s.palette = Palette(f, v); }},
        {"startRotation",
         [&](auto& f, auto& v) { s.startRotation = Range(f, v, -kMaxDegrees, kMaxDegrees); }},
        {"rotationSpeed",
         [&](auto& f, auto& v) { s.rotationSpeed = Range(f, v, -kMaxDegrees, kMaxDegrees); }},
        {"sprite", [&](auto& f, auto& v) { s.sprite = SpriteNamed(f, v); }},
        {"glow", [&](auto& f, auto& v) { s.glow = Within(f, Number(f, v), 0, 3); }},
        {"sortingOrder", [&](auto& f, auto& v) { s.sortingOrder = Int(f, v, -32768, 32767); }},
        {"space", [&](auto& f, auto& v) { s.space = Space(f, v); }},
        {"playOnAwake", [&](auto& f, auto& v) { s.playOnAwake = Bool(f, v); }},
        {"seed", [&](auto& f, auto& v) { s.seed = Seed(f, v); }},
    };
    // Walks the JSON rather than the table, so a misspelt name is an error instead of being
    // ignored.
    for (const auto& [name, value] : effect_.items()) {
      const auto it = fields.find(name);
      if (it == fields.end()) Fail(name, "unknown field");
      it->second(name, value);
    }
    return s;
  }

 private:
  // Being noreturn lets EaseNamed and Space end with a call to it and no return value.
  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw ParticleError(where_ + ": field " + field + ": " + what);
  }

  float Number(const std::string& field, const json& v) const {
    if (!v.is_number()) Fail(field, "expected a number");
    const std::optional<float> n = FiniteFloat(v);
    if (!n) Fail(field, "beyond the range of a float");
    return *n;
  }

  // Both limits are inclusive and must fit in an int, as the result is narrowed at the end. A
  // value written as 3.0 is a floating-point number to the parser and is refused.
  int Int(const std::string& field, const json& v, long min, long max) const {
    if (!v.is_number_integer()) Fail(field, "expected a whole number");
    // An unsigned value above the signed range would wrap to a negative number in get<long>.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
      Fail(field, "must be at most " + std::to_string(max));
    const long n = v.get<long>();
    if (n < min) Fail(field, "must be at least " + std::to_string(min));
    if (n > max) Fail(field, "must be at most " + std::to_string(max));
    return static_cast<int>(n);
  }

  bool Bool(const std::string& field, const json& v) const {
    if (!v.is_boolean()) Fail(field, "expected true or false");
    return v.get<bool>();
  }

  std::string String(const std::string& field, const json& v) const {
    if (!v.is_string()) Fail(field, "expected a string");
    return v.get<std::string>();
  }

  // A lower bound that was there before the upper one, with its own message.
  float Between(const std::string& field, float value, float min, float max) const {
    if (value < min) Fail(field, "must not be below " + Format(min));
    if (value > max) Fail(field, "must not be above " + Format(max));
    return value;
  }

  // Same inclusive check as Between, but one message gives both ends, which suits ranges that
  // reach below zero.
  float Within(const std::string& field, float value, float min, float max) const {
    if (value < min || value > max)
      Fail(field, "must be within " + Format(min) + ".." + Format(max));
    return value;
  }

  // A stream prints 3600 as "3600", where std::to_string would give "3600.000000".
  static std::string Format(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }

  // A number, or {"min": a, "max": b}; both bounds at least `min` when given.
  template <class Value, class Get>
  std::pair<Value, Value> Bounds(const std::string& field, const json& v, Get get) const {
    // A plain number becomes a range with equal ends. Either way `get` does the conversion and
    // limit checks, and for an object it is given the dotted name, so a message can point at
    // lifetime.min.
    if (!v.is_object()) {
      const Value one = get(field, v);
      return {one, one};
    }
    // Runs before the checks for missing bounds, so a misspelt "mni" is reported by its own name
    // and not as a missing min.
    for (const auto& [key, unused] : v.items()) {
      if (key != "min" && key != "max") Fail(field + "." + key, "unknown field");
    }
    if (!v.contains("min")) Fail(field + ".min", "missing");
    if (!v.contains("max")) Fail(field + ".max", "missing");
    const Value lo = get(field + ".min", v["min"]);
    const Value hi = get(field + ".max", v["max"]);
    // Equal bounds are allowed; {"min": 5, "max": 2} is refused.
    if (lo > hi) Fail(field, field + ".min > " + field + ".max");
    return {lo, hi};
  }

  FloatRange Range(const std::string& field, const json& v, float min, float max) const {
    const auto [lo, hi] = Bounds<float>(field, v, [&](const std::string& f, const json& x) {
      const float n = Number(f, x);
      // A minimum of 0 also picks the wording: a lifetime of -1 "must not be negative", while a
      // startSpeed of -20000 "must be within -10000..10000".
      if (n < min && min == 0) Fail(f, "must not be negative");
      return min == 0 ? Between(f, n, min, max) : Within(f, n, min, max);
    });
    return {lo, hi};
  }

  IntRange Count(const std::string& field, const json& v) const {
    const auto [lo, hi] = Bounds<int>(field, v, [&](const std::string& f, const json& x) {
      if (!x.is_number_integer()) Fail(f, "expected a whole number");
      // Gives negatives the same wording as Range before Int could say "at least 0". The parser
      // stores whole numbers from 0 up as unsigned, and those skip get<long>, where a huge one
      // could wrap and look negative.
      if (x.is_number_integer() && !x.is_number_unsigned() && x.get<long>() < 0)
        Fail(f, "must not be negative");
      return Int(f, x, 0, kMaxCount);
    });
    return {lo, hi};
  }

  // Zero is allowed for either side. Errors name the field as a whole, not which of the two
  // numbers is wrong.
  Vec2 Area(const std::string& field, const json& v) const {
    if (!v.is_array() || v.size() != 2) Fail(field, "expected [width, height]");
    return {Between(field, Number(field, v[0]), 0, kMaxDistance),
            Between(field, Number(field, v[1]), 0, kMaxDistance)};
  }

  Color Colour(const std::string& field, const json& v) const {
    const std::string expected = "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] within 0..1";
    if (v.is_string()) {
      const std::string text = v.get<std::string>();
      // Length, '#' and digits are all checked first, so std::stoul below gets 6 or 8 hex digits:
      // it cannot throw, and the value fits in 32 bits.
      const bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                       std::all_of(text.begin() + 1, text.end(),
                                   [](unsigned char c) { return std::isxdigit(c) != 0; });
      if (!hex) Fail(field, expected);
      const unsigned long bits = std::stoul(text.substr(1), nullptr, 16);
      if (text.size() == 7) return Color::Hex(static_cast<unsigned>(bits));
      // The last two digits are the alpha: "#FF800080" splits into colour FF8000 and 0x80 / 255,
      // about 0.5.
      return Color::Hex(static_cast<unsigned>(bits >> 8), static_cast<float>(bits & 0xFF) / 255);
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(field, expected);
    // Alpha starts at 1, so an array of three channels gives an opaque colour.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::optional<float> channel = FiniteFloat(v[i]);
      if (!channel || *channel < 0 || *channel > 1) Fail(field, expected);
      c[i] = *channel;
    }
    return {c[0], c[1], c[2], c[3]};
  }

  std::vector<Color> Palette(const std::string& field, const json& v) const {
    if (!v.is_array()) Fail(field, "expected an array of colours");
    std::vector<Color> colours;
    // Each entry takes either form Colour accepts, and an error names its place, such as
    // palette[2]. An empty array gives an empty palette.
    for (std::size_t i = 0; i < v.size(); ++i)
      colours.push_back(Colour(field + "[" + std::to_string(i) + "]", v[i]));
    return colours;
  }

  Ease EaseNamed(const std::string& field, const json& v) const {
    const std::string name = String(field, v);
    for (const auto& [known, ease] : kEaseNames) {
      if (name == known) return ease;
    }
    Fail(field, "unknown ease \"" + name + "\"");
  }

  ParticleSpace Space(const std::string& field, const json& v) const {
    const std::string name = String(field, v);
    if (name == "world") return ParticleSpace::World;
    if (name == "local") return ParticleSpace::Local;
    Fail(field, "expected \"world\" or \"local\"");
  }

  std::uint64_t Seed(const std::string& field, const json& v) const {
    // Negative and fractional numbers are refused by type. The value skips Int and its limits, so
    // the full unsigned 64-bit range can be used.
    if (!v.is_number_unsigned()) Fail(field, "expected a whole number, 0 or more");
    return v.get<std::uint64_t>();
  }

  SpritePtr SpriteNamed(const std::string& field, const json& v) const {
    const std::string name = String(field, v);
    if (name.empty()) Fail(field, "empty sprite name");
    if (spriteDir_.empty()) Fail(field, "no sprite folder to find \"" + name + "\" in");
    std::string refused;
    const std::optional<std::string> inside = PathInside(spriteDir_, name + ".svg", refused);
    if (!inside) Fail(field, "sprite " + Quoted(name) + ": " + refused);
    const std::string& path = *inside;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
      Fail(field, "no sprite \"" + name + "\" (" + path + ")");
    SpritePtr sprite = LoadSprite(path, 100, &refused);
    if (!sprite) Fail(field, "cannot read " + path + ": " + refused);
    return sprite;
  }

  const json& effect_;
  std::string where_;
  std::string spriteDir_;
};

}  // namespace

// The reader lives only for this statement, so its reference to the JSON stays valid. An empty
// spriteDir is an error only when the effect has a sprite field.
ParticleSettings LoadParticleSettings(const json& json, const std::string& where,
                                      const std::string& spriteDir) {
  return EffectReader(json, where, spriteDir).Read();
}

// All or nothing: the first effect that fails throws, and the caller gets no map with the ones
// read before it.
std::map<std::string, ParticleSettings> LoadParticleEffects(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ParticleError(path + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<json> parsed = ParseJsonText(text.str(), error);
  if (!parsed) throw ParticleError(path + ": " + error);
  const json& root = *parsed;
  if (!root.is_object()) throw ParticleError(path + ": expected an object of named effects");
  // Sprites are looked for beside the folder that holds the file: a/b/c.json leads to a/sprites.
  // With fewer folders in the path, as in b/c.json, it is sprites under the working directory.
  const std::filesystem::path sprites =
      std::filesystem::path(path).parent_path().parent_path() / "sprites";
  std::map<std::string, ParticleSettings> effects;
  // The file path and effect name together become the prefix of each message from the reader.
  for (const auto& [name, effect] : root.items())
    effects.emplace(name, LoadParticleSettings(effect, path + " " + name, sprites.string()));
  return effects;
}

}  // namespace engine
