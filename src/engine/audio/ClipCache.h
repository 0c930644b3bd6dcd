// Rendered clips kept on disk between runs (the user's cache folder), so a start reads samples
// instead of synthesising them. A file is used only when its header and checksum prove it was
// written for the same clip, definitions and synthesiser; anything else is rendered again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClipCache {
 public:
  // Files live in `folder`, made on the first store; an empty path is no cache at all.
  explicit ClipCache(std::filesystem::path folder);

  // $XDG_CACHE_HOME/blockhop/sounds, else $HOME/.cache/blockhop/sounds; empty when neither is
  // set.
  static std::filesystem::path DefaultFolder();
  // A hash of the full text of the definitions and kSynthVersion, taken once per bank.
  static std::uint64_t DefinitionsKey(std::string_view definitions);
  // One clip's key: its name and the DefinitionsKey of the text it came from.
  static std::uint64_t Key(std::string_view clipName, std::uint64_t definitionsKey);

  // The `sampleCount` samples stored for the clip under `key`; nothing when the file is
  // missing, unreadable, truncated, damaged or written for another key, version or length.
  std::optional<std::vector<float>> Load(const std::string& clipName, std::uint64_t key,
                                         std::size_t sampleCount) const;
  // Writes the clip's file whole or not at all (a temporary file renamed over the old one).
  // False when the folder cannot be written, which only means the clip is not cached.
  bool Store(const std::string& clipName, std::uint64_t key,
             const std::vector<float>& samples) const;

  bool IsEnabled() const { return !folder_.empty(); }
  std::filesystem::path PathFor(const std::string& clipName) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace engine
