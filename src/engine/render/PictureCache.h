// Rasterised pictures kept on disk between runs (the user's cache folder), so the first frame of
// a later start reads pixels instead of rasterising its largest pictures again. A file is used
// only for the same picture file contents, size, mirroring and rasteriser.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class PictureCache {
 public:
  // Files live in `folder`, made on the first store; an empty path is no cache at all.
  explicit PictureCache(std::filesystem::path folder);

  // $XDG_CACHE_HOME/blockhop/pictures, else $HOME/.cache/blockhop/pictures.
  static std::filesystem::path DefaultFolder();

  // The picture at `path` as rasterised at width x height, mirrored by `flips` (1 x, 2 y), when
  // a good file holds it; else null. The caller owns the surface (ARGB8888).
  SDL_Surface* Load(const std::string& path, int width, int height, int flips);
  // Keeps `pixels` (ARGB8888, width x height) for a later Load; a failure keeps nothing.
  void Store(const std::string& path, int flips, const SDL_Surface* pixels);

  bool IsEnabled() const { return !folder_.empty(); }

 private:
  // 0 when the picture file cannot be read.
  std::uint64_t Key(const std::string& path, int width, int height, int flips);
  std::filesystem::path FileFor(std::uint64_t key) const;

  std::filesystem::path folder_;
  std::map<std::string, std::uint64_t> contentHashes_;  // per picture file, read once
};

}  // namespace engine
