// PictureCache: one cache file per picture and size, named after its key, holding the rows of
// ARGB8888 pixels.
#include "engine/render/PictureCache.h"

#include <SDL_image.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine/CacheFile.h"

namespace engine {
namespace {

// Keeps rasterised pictures on disk, so the pixels for the same file content, size and flips can
// be loaded back. Load and Store both go through Key, whose hash names the cache file and is also
// handed to the read and write helpers beside the magic and version. A key of 0 means the source
// gave no usable hash, and both then give up. Content hashes are remembered per path, so one cache
// object reads each source once.
constexpr std::array<char, 8> kMagic = {'B', 'H', 'P', 'I', 'C', 'T', '\r', '\n'};
// Raised whenever the rasterising changes what it makes (it is also keyed by SDL_image's
// version, whose SVG rasteriser draws the pixels).
constexpr std::uint32_t kRasterVersion = 1;

}  // namespace

PictureCache::PictureCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path PictureCache::DefaultFolder() {
  return UserCacheFolder("pictures");
}

std::uint64_t PictureCache::Key(const std::string& path, int width, int height, int flips) {
  auto it = contentHashes_.find(path);
  if (it == contentHashes_.end()) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so a file that
    // failed to open still shows as failed here and hashes to 0.
    const std::uint64_t hash =
        in || in.eof() ? HashBytes(kHashSeed, bytes.data(), bytes.size()) : 0;
    it = contentHashes_.emplace(path, hash).first;
  }
  // The 0 is remembered too, so a failed path is not opened again.
  if (it->second == 0) return 0;
  const SDL_version* image = IMG_Linked_Version();
  // Order matters: 64x32 and 32x64 give different input bytes.
  const std::array<int, 6> shape{width, height, flips, image->major, image->minor, image->patch};
  return HashBytes(it->second, shape.data(), sizeof shape);
}

std::filesystem::path PictureCache::FileFor(std::uint64_t key) const {
  std::ostringstream name;
  name << std::hex << key << ".px";
  return folder_ / name.str();
}

SDL_Surface* PictureCache::Load(const std::string& path, int width, int height, int flips) {
  if (!IsEnabled() || width <= 0 || height <= 0) return nullptr;
  const std::uint64_t key = Key(path, width, height, flips);
  if (key == 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // The file's rows are read straight into the picture (its rows are packed: 4 bytes a pixel).
  const std::size_t bytes = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
  if (out->pitch != width * 4 ||
      !ReadCacheFileInto(FileFor(key), {kMagic, kRasterVersion, key}, out->pixels, bytes)) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

void PictureCache::Store(const std::string& path, int flips, const SDL_Surface* pixels) {
  // Other formats are refused because Load reads the bytes back as ARGB8888.
  if (!IsEnabled() || !pixels || pixels->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  const std::uint64_t key = Key(path, pixels->w, pixels->h, flips);
  if (key == 0) return;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels->w) * 4;
  std::vector<unsigned char> rows(rowBytes * static_cast<std::size_t>(pixels->h));
  for (int y = 0; y < pixels->h; ++y)
    std::memcpy(rows.data() + y * rowBytes,
                static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch, rowBytes);
  WriteCacheFile(FileFor(key), {kMagic, kRasterVersion, key}, rows.data(), rows.size());
}

}  // namespace engine
