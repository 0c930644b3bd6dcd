#include "engine/FloatText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// The length of the number's text at the start of `s` (after any '-'), 0 when there is none:
// digits with at most one '.', at least one digit, then an exponent when digits follow its 'e';
// or "inf", "infinity", "nan", "nan(chars)".
std::size_t NumberLength(std::string_view s) {
  if (StartsWithWord(s, "infinity")) return 8;
  if (StartsWithWord(s, "inf")) return 3;
  if (StartsWithWord(s, "nan")) {
    std::size_t i = 3;
    if (i < s.size() && s[i] == '(') {
      std::size_t j = i + 1;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      if (j < s.size() && s[j] == ')') i = j + 1;
    }
    return i;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

std::optional<FloatPrefix> ParseFloatPrefix(std::string_view text) {
  const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::size_t length = NumberLength(text.substr(sign));
  if (length == 0) return std::nullopt;
  // strtof rounds correctly; it reads the "C" locale's '.', the only one the game runs in, and
  // is handed exactly the checked text so it cannot read further than from_chars would.
  const std::string number(text.substr(0, sign + length));
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return std::nullopt;
  // Out of range means beyond the largest float or lost to 0; a subnormal result is a value.
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return std::nullopt;
  return FloatPrefix{value, number.size()};
}

}  // namespace engine
