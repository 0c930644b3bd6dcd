// Checks that a path named by designer data can name a file, and stays inside its folder.
#include "engine/AssetPath.h"

#include <filesystem>
#include <string_view>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The first name in `path` longer than a file name may be, or an empty view.
std::string_view LongName(std::string_view path) {
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (name.size() > kMaxFileNameBytes) return name;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return {};
}

}  // namespace

bool IsUsablePath(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path.find('\0') != std::string::npos) {
    error = "path holds a NUL character";
    return false;
  }
  if (path.size() > kMaxPathBytes) {
    error = "path of " + std::to_string(path.size()) + " bytes is longer than " +
            std::to_string(kMaxPathBytes);
    return false;
  }
  if (const std::string_view name = LongName(path); !name.empty()) {
    error = "name \"" + std::string(name.substr(0, 16)) + "...\" of " +
            std::to_string(name.size()) + " bytes is longer than a file name may be (" +
            std::to_string(kMaxFileNameBytes) + ")";
    return false;
  }
  return true;
}

std::optional<std::string> PathInside(const std::string& folder, const std::string& relative,
                                      std::string& error) {
  if (!IsUsablePath(relative, error)) return std::nullopt;
  const fs::path given(relative);
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
    error = "\"" + relative + "\" is absolute; paths are relative to " + folder;
    return std::nullopt;
  }
  const fs::path normal = given.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") {
    error = "\"" + relative + "\" leaves " + folder;
    return std::nullopt;
  }
  const fs::path full = fs::path(folder) / normal;
  if (!IsUsablePath(full.string(), error)) return std::nullopt;
  // A link inside the folder may still point out of it.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  const fs::path resolved = ec ? fs::path() : fs::weakly_canonical(full, ec);
  if (!ec) {
    const fs::path inside = resolved.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") {
      error = "\"" + relative + "\" leads out of " + folder;
      return std::nullopt;
    }
  }
  return full.string();
}

}  // namespace engine
