#include "data/LangFonts.h"

#include <cmath>
#include <filesystem>

#include "data/JsonTable.h"
#include "engine/AssetPath.h"

namespace game {
namespace {

constexpr float kMaxFace = 65535;

}  // namespace

LangFonts LoadLangFonts(const std::string& path, const std::string& assetDir) {
  const JsonTable table(path);
  auto load = [&](const char* field) {
    auto it = table.root().find(field);
    if (it == table.root().end()) table.Fail(field, "missing");
    const std::string file = table.String(*it, field, "file");
    // Checked before the conversion, which is undefined beyond an int; a collection indexes its
    // faces in 16 bits.
    const float face = table.Number(*it, field, "face");
    if (!(face >= 0 && face <= kMaxFace) || face != std::floor(face)) {
      table.Fail(field, "field face must be a whole number from 0");
    }
    // A font may be the system's own, so the path may be absolute; it must still name a file.
    std::string unusable;
    if (!engine::IsUsablePath(file, unusable)) table.Fail(field, "field file: " + unusable);
    std::filesystem::path full(file);
    if (full.is_relative()) full = std::filesystem::path(assetDir) / full;
    if (!engine::IsUsablePath(full.string(), unusable))
      table.Fail(field, "field file: " + unusable);
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec))
      table.Fail(field, "field file: " + full.string() + " is a folder, not a font");
    if (!std::filesystem::is_regular_file(full, ec)) {
      table.Fail(field, "field file: " + full.string() + " does not exist");
    }
    return std::make_shared<const engine::Font>(
        engine::Font{.path = full.string(), .faceIndex = static_cast<int>(face)});
  };
  LangFonts fonts;
  fonts.en = load("en");
  fonts.jp = load("jp");
  fonts.kr = load("kr");
  fonts.c_tc = load("c_tc");
  fonts.c_sc = load("c_sc");
  fonts.ru = load("ru");
  return fonts;
}

}  // namespace game
