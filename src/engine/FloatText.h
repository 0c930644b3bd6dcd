// Reads a decimal floating-point number at the start of a text the way std::from_chars does
// (no leading space or '+', no hexadecimal), on every standard library: the browser's (libc++
// 13) has no floating-point std::from_chars.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

struct FloatPrefix {
  float value = 0;
  std::size_t length = 0;  // characters of the text the number took
};

// The number at the start of `text`; none when it starts with no number or the number lies
// beyond a float's range (too large, or so small it would read as 0).
std::optional<FloatPrefix> ParseFloatPrefix(std::string_view text);

}  // namespace engine
