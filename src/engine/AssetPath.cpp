/*
 * Judges the path as text first, then with links resolved on disk; the first failed check fills
 * error and returns none, and success leaves error untouched.
 */
#include "engine/AssetPath.h"

#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> PathInside(const std::string& folder, const std::string& relative,
                                      std::string& error) {
  if (relative.empty()) {
    error = "empty path";
    return std::nullopt;
  }
  if (relative.find('\0') != std::string::npos) {
    error = "path holds a NUL character";
    return std::nullopt;
  }
  const fs::path given(relative);
  // Joining a rooted path with / would discard the folder, so these are refused before the join.
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
    error = "\"" + relative + "\" is absolute; paths are relative to " + folder;
    return std::nullopt;
  }
  // Normalising moves any climb to the front: a/../../b becomes ../b and is refused, a/../b
  // becomes b and passes.
  const fs::path normal = given.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") {
    error = "\"" + relative + "\" leaves " + folder;
    return std::nullopt;
  }
  const fs::path full = fs::path(folder) / normal;
  // A link inside the folder may still point out of it.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  const fs::path resolved = ec ? fs::path() : fs::weakly_canonical(full, ec);
  if (!ec) {
    // Works on whole path elements: /data2 against /data gives ../data2, despite the shared
    // prefix.
    const fs::path inside = resolved.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") {
      error = "\"" + relative + "\" leads out of " + folder;
      return std::nullopt;
    }
  }
  return full.string();
}

}  // namespace engine
