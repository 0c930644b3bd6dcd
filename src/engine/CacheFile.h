// One blob kept in a file of the user's cache folder, so a later run can read what an earlier one
// computed (rendered sound, rasterised pictures). A file is trusted only when its header names
// the same kind, version and key and its checksum matches; anything else reads as missing.
// Files are written whole or not at all (a temporary file renamed over the old one). Each cache
// folder is kept under kCacheFolderBytes: after a write, a thread of its own removes the files
// used longest ago (a read marks a file used by touching its modification time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// The most one cache folder (pictures, sounds) keeps on the disk.
constexpr std::uintmax_t kCacheFolderBytes = 64ull * 1024 * 1024;

struct CacheFileId {
  std::array<char, 8> magic{};  // the kind of file
  std::uint32_t version = 0;    // of what made the content
  std::uint64_t key = 0;        // of the inputs it was made from
};

// $XDG_CACHE_HOME/blockhop/<name>, else $HOME/.cache/blockhop/<name>; empty (nothing is kept)
// when neither is set, and in the browser build.
std::filesystem::path UserCacheFolder(std::string_view name);

// FNV-1a over `size` bytes, continuing from `hash` (start with kHashSeed).
constexpr std::uint64_t kHashSeed = 14695981039346656037ull;
std::uint64_t HashBytes(std::uint64_t hash, const void* data, std::size_t size);

// The `size` bytes stored at `path` for `id`; nothing when the file is missing, unreadable,
// truncated, longer, damaged or written for another kind, version or key.
std::optional<std::vector<unsigned char>> ReadCacheFile(const std::filesystem::path& path,
                                                        const CacheFileId& id, std::size_t size);
// The same read into `out` (`size` bytes), for a caller that holds the bytes in a buffer of its
// own; false, with `out` undefined, where the above gives nothing.
bool ReadCacheFileInto(const std::filesystem::path& path, const CacheFileId& id, void* out,
                       std::size_t size);
// False when the folder cannot be made or written, which only means nothing is kept. A file
// written asks for its folder to be pruned (PruneCacheFolder to kCacheFolderBytes) off the
// caller's thread.
bool WriteCacheFile(const std::filesystem::path& path, const CacheFileId& id, const void* data,
                    std::size_t size);

// Removes the files of `folder` used longest ago (oldest modification time first) until the
// rest hold at most `maxBytes`; returns how many it removed.
int PruneCacheFolder(const std::filesystem::path& folder, std::uintmax_t maxBytes);
// Returns once every pruning asked for so far is done.
void WaitForCachePruning();

}  // namespace engine
