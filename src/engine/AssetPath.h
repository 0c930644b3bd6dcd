// Designer data names files by paths relative to its own folder. A path that leaves that folder
// (absolute, climbing out with "..", or through a link pointing elsewhere) is refused even when
// it names a readable file, so a table can never make the game read what is not its data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Whether `path` can name a file at all: not empty, no NUL character, no name in it longer than
// a file name may be and not longer than a path may be; `error` says which rule it breaks. The
// file system would refuse such a path with an exception or, for a NUL, quietly open another
// file (the path cut short at the NUL).
bool IsUsablePath(const std::string& path, std::string& error);

// The longest file name (one component of a path) and the longest whole path, in bytes, that
// the file systems the game runs on take.
inline constexpr size_t kMaxFileNameBytes = 255;
inline constexpr size_t kMaxPathBytes = 4095;

// The full path of `relative` inside `folder`, or none with `error` saying why it is refused.
// Only the path is checked; whether the file exists is the caller's question.
std::optional<std::string> PathInside(const std::string& folder, const std::string& relative,
                                      std::string& error);

}  // namespace engine
