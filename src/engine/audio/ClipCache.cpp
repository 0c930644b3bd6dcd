// ClipCache: one file per clip, a fixed header then the raw float samples (host byte order; a
// host of the other order fails the checksum and renders afresh).
#include "engine/audio/ClipCache.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/audio/Synth.h"

namespace engine {
namespace {

constexpr std::array<char, 8> kMagic = {'B', 'H', 'C', 'L', 'I', 'P', '\r', '\n'};
// The layout of the file itself; the synthesiser's version is in the header and the key.
constexpr std::uint32_t kFormatVersion = 1;

struct Header {
  std::array<char, 8> magic = kMagic;
  std::uint32_t format = kFormatVersion;
  std::uint32_t synth = kSynthVersion;
  std::uint64_t key = 0;
  std::uint64_t sampleCount = 0;
  std::uint64_t checksum = 0;
};
static_assert(sizeof(Header) == 40, "the header is written as it lies in memory");

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t HashBytes(std::uint64_t h, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * kFnvPrime;
  return h;
}

// FNV-1a taken a 64-bit word at a time: a song is megabytes, and a byte-wise pass would cost
// a good share of reading it.
std::uint64_t Checksum(const std::vector<float>& samples) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
  const std::size_t size = samples.size() * sizeof(float);
  std::uint64_t h = kFnvOffset;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * kFnvPrime;
  }
  return HashBytes(h, bytes + i, size - i);
}

// Clip names become file names: anything but letters, digits, '_' and '-' turns into '_'. Two
// names that meet this way still differ in their keys, so neither takes the other's samples.
std::string FileNameFor(const std::string& clipName) {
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
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "blockhop" / "sounds";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "blockhop" / "sounds";
  return {};
}

std::uint64_t ClipCache::DefinitionsKey(std::string_view definitions) {
  const std::uint32_t version = kSynthVersion;
  const std::uint64_t h = HashBytes(kFnvOffset, &version, sizeof version);
  return HashBytes(h, definitions.data(), definitions.size());
}

std::uint64_t ClipCache::Key(std::string_view clipName, std::uint64_t definitionsKey) {
  const std::uint64_t h = HashBytes(kFnvOffset, &definitionsKey, sizeof definitionsKey);
  return HashBytes(h, clipName.data(), clipName.size());
}

std::filesystem::path ClipCache::PathFor(const std::string& clipName) const {
  return folder_ / FileNameFor(clipName);
}

std::optional<std::vector<float>> ClipCache::Load(const std::string& clipName, std::uint64_t key,
                                                  std::size_t sampleCount) const {
  if (!IsEnabled()) return std::nullopt;
  std::ifstream in(PathFor(clipName), std::ios::binary);
  if (!in) return std::nullopt;
  Header header;
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return std::nullopt;
  if (header.magic != kMagic || header.format != kFormatVersion || header.synth != kSynthVersion ||
      header.key != key || header.sampleCount != sampleCount) {
    return std::nullopt;
  }
  std::vector<float> samples(sampleCount);
  const auto bytes = static_cast<std::streamsize>(sampleCount * sizeof(float));
  if (!in.read(reinterpret_cast<char*>(samples.data()), bytes)) return std::nullopt;
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;  // trailing bytes
  if (Checksum(samples) != header.checksum) return std::nullopt;
  return samples;
}

bool ClipCache::Store(const std::string& clipName, std::uint64_t key,
                      const std::vector<float>& samples) const {
  if (!IsEnabled()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return false;
  const std::filesystem::path path = PathFor(clipName);
  // Unique per process, so two copies of the game storing at once never share a half file.
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(getpid());
  Header header;
  header.key = key;
  header.sampleCount = samples.size();
  header.checksum = Checksum(samples);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
