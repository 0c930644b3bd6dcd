// A cache file: a fixed 40-byte header (magic, header format, content version, key, size,
// checksum), then the blob, in host byte order (a host of the other order fails the checksum).
#include "engine/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/SerialWorker.h"

namespace engine {
namespace {

// The layout of the header itself.
constexpr std::uint32_t kFormatVersion = 1;

struct Header {
  std::array<char, 8> magic{};
  std::uint32_t format = kFormatVersion;
  std::uint32_t version = 0;
  std::uint64_t key = 0;
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;
};
static_assert(sizeof(Header) == 40, "the header is written as it lies in memory");

constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a taken a 64-bit word at a time: a blob is megabytes, and a byte-wise pass would cost a
// good share of reading it.
std::uint64_t Checksum(const unsigned char* bytes, std::size_t size) {
  std::uint64_t h = kHashSeed;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * kFnvPrime;
  }
  return HashBytes(h, bytes + i, size - i);
}

// Prunes cache folders on a worker thread, so a write in the middle of a frame never waits for a
// folder listing. A folder asked for again while it waits is pruned once.
class Pruner {
 public:
  static Pruner& Get() {
    static Pruner pruner;
    return pruner;
  }

  void Request(const std::filesystem::path& folder) {
    {
      std::lock_guard lock(mutex_);
      if (!waiting_.insert(folder).second) return;
    }
    worker_.Post([this, folder] {
      {
        std::lock_guard lock(mutex_);
        waiting_.erase(folder);
      }
      PruneCacheFolder(folder, kCacheFolderBytes);
    });
  }

  void Wait() { worker_.Wait(); }

 private:
  std::mutex mutex_;
  std::set<std::filesystem::path> waiting_;  // under mutex_
  SerialWorker worker_;                      // last: destroyed first, pruning what still waits
};

}  // namespace

std::filesystem::path UserCacheFolder(std::string_view name) {
#ifdef __EMSCRIPTEN__
  // The page's files live in memory and are gone at the next visit: keeping a blob there would
  // only cost its writing.
  (void)name;
  return {};
#endif
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / "blockhop" / name;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "blockhop" / name;
  return {};
}

std::uint64_t HashBytes(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

bool ReadCacheFileInto(const std::filesystem::path& path, const CacheFileId& id, void* out,
                       std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  Header header;
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (header.magic != id.magic || header.format != kFormatVersion || header.version != id.version ||
      header.key != id.key || header.size != size) {
    return false;
  }
  if (!in.read(static_cast<char*>(out), static_cast<std::streamsize>(size))) return false;
  if (in.peek() != std::ifstream::traits_type::eof()) return false;  // trailing bytes
  if (Checksum(static_cast<const unsigned char*>(out), size) != header.checksum) return false;
  // Used now: the pruning takes the files used longest ago first.
  utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
  return true;
}

std::optional<std::vector<unsigned char>> ReadCacheFile(const std::filesystem::path& path,
                                                        const CacheFileId& id, std::size_t size) {
  std::vector<unsigned char> blob(size);
  if (!ReadCacheFileInto(path, id, blob.data(), size)) return std::nullopt;
  return blob;
}

bool WriteCacheFile(const std::filesystem::path& path, const CacheFileId& id, const void* data,
                    std::size_t size) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return false;
  // Unique per process, so two copies of the game storing at once never share a half file.
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(getpid());
  Header header;
  header.magic = id.magic;
  header.version = id.version;
  header.key = id.key;
  header.size = size;
  header.checksum = Checksum(static_cast<const unsigned char*>(data), size);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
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
  Pruner::Get().Request(path.parent_path());
  return true;
}

int PruneCacheFolder(const std::filesystem::path& folder, std::uintmax_t maxBytes) {
  struct File {
    std::filesystem::path path;
    std::uintmax_t bytes;
    timespec used;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back({entry.path(), static_cast<std::uintmax_t>(info.st_size), info.st_mtim});
    total += files.back().bytes;
  }
  if (total <= maxBytes) return 0;
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                          : a.used.tv_nsec < b.used.tv_nsec;
  });
  int removed = 0;
  for (const File& file : files) {
    if (total <= maxBytes) break;
    // One that is gone already (another copy of the game pruning) counts as removed too.
    std::filesystem::remove(file.path, ec);
    if (ec) continue;
    total -= file.bytes;
    ++removed;
  }
  return removed;
}

void WaitForCachePruning() {
  Pruner::Get().Wait();
}

}  // namespace engine
