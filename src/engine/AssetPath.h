// Designer data names files by paths relative to its own folder. A path that leaves that folder
// (absolute, climbing out with "..", or through a link pointing elsewhere) is refused even when
// it names a readable file, so a table can never make the game read what is not its data.
#pragma once

#include <optional>
#include <string>

namespace engine {

// The full path of `relative` inside `folder`, or none with `error` saying why it is refused.
// Only the path is checked; whether the file exists is the caller's question.
std::optional<std::string> PathInside(const std::string& folder, const std::string& relative,
                                      std::string& error);

}  // namespace engine
