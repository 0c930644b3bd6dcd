// ClipCache: one cache file per clip holding its raw float samples.
#include "engine/audio/ClipCache.h"

#include <array>
#include <cstring>

#include "engine/CacheFile.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

// Keeps the rendered samples of each clip in a file of its own. DefinitionsKey hashes the
// synthesiser version and the definitions text, and Key combines that result with a clip name.
// Load and Store give the cache-file helpers the same magic, version and key, so a file written
// under an older version or text is a miss and the caller has to render again.
constexpr std::array<char, 8> kMagic = {'B', 'H', 'C', 'L', 'I', 'P', '\r', '\n'};

// Clip names become file names: anything but letters, digits, '_' and '-' turns into '_'. Two
// names that meet this way still differ in their keys, so neither takes the other's samples.
std::string FileNameFor(const std::string& clipName) {
  // "jump 2.a" becomes "jump_2_a.clip". Names that meet share one file, so the clip stored last
  // holds it and the other one misses.
  std::string out;
  for (char c : clipName) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    out += plain ? c : '_';
  }
  return out + ".clip";
}

}  // namespace

ClipCache::ClipCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ClipCache::DefaultFolder() {
  return UserCacheFolder("sounds");
}

std::uint64_t ClipCache::DefinitionsKey(std::string_view definitions) {
  const std::uint32_t version = kSynthVersion;
  const std::uint64_t h = HashBytes(kHashSeed, &version, sizeof version);
  // The first hash seeds the second, so a change in either the version or the text changes the
  // key.
  return HashBytes(h, definitions.data(), definitions.size());
}

std::uint64_t ClipCache::Key(std::string_view clipName, std::uint64_t definitionsKey) {
  const std::uint64_t h = HashBytes(kHashSeed, &definitionsKey, sizeof definitionsKey);
  return HashBytes(h, clipName.data(), clipName.size());
}

std::filesystem::path ClipCache::PathFor(const std::string& clipName) const {
  return folder_ / FileNameFor(clipName);
}

std::optional<std::vector<float>> ClipCache::Load(const std::string& clipName, std::uint64_t key,
                                                  std::size_t sampleCount) const {
  // Without this check an empty folder would give a bare file name, resolved against the working
  // directory.
  if (!IsEnabled()) return std::nullopt;
  const auto blob =
      ReadCacheFile(PathFor(clipName), {kMagic, kSynthVersion, key}, sampleCount * sizeof(float));
  if (!blob) return std::nullopt;
  std::vector<float> samples(sampleCount);
  // Copies as many bytes as the blob holds; they fit because the read was asked for exactly
  // `sampleCount` floats.
  std::memcpy(samples.data(), blob->data(), blob->size());
  return samples;
}

bool ClipCache::Store(const std::string& clipName, std::uint64_t key,
                      const std::vector<float>& samples) const {
  if (!IsEnabled()) return false;
  return WriteCacheFile(PathFor(clipName), {kMagic, kSynthVersion, key}, samples.data(),
                        samples.size() * sizeof(float));
}

}  // namespace engine
