// Whole-number arithmetic that stops at the ends of int's range instead of overflowing: the
// wallet, the score and the saved counters can be handed any value a save file holds.
#pragma once

#include <climits>

namespace engine {

// a + b, held at INT_MAX or INT_MIN when the true sum lies beyond them.
constexpr int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

// a - b, held likewise.
constexpr int SaturatingSub(int a, int b) {
  int difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? INT_MAX : INT_MIN;
}

}  // namespace engine
