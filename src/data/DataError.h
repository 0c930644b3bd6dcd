// A designer table that cannot be used: missing, malformed, or breaking what the game expects.
// The message names the file, the row and the field; start-up stops with it.
#pragma once

#include <stdexcept>
#include <string>

namespace game {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error("DATA: " + message) {}
};

}  // namespace game
