// White space as SVG text (XML) has it, and a value with it trimmed off, for the readers that
// look into pictures' SVG before they are rasterised.
#pragma once

#include <string_view>

namespace engine {

inline bool IsSvgSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string_view TrimSvgSpace(std::string_view s) {
  while (!s.empty() && IsSvgSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSvgSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace engine
