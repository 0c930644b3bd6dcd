#include "engine/Random.h"

#include <algorithm>
#include <limits>

namespace engine {

Random::Random(std::uint64_t seed) {
  Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
  engine_.seed(seq);
}

std::uint32_t Random::NextBits() {
  return static_cast<std::uint32_t>(engine_());
}

float Random::Value() {
  return UnitFromBits(NextBits());
}

float Random::UnitFromBits(std::uint32_t bits) {
  // Dividing by the largest value (not by 2^32) lets both 0 and 1 occur.
  return static_cast<float>(static_cast<double>(bits) / std::numeric_limits<std::uint32_t>::max());
}

float Random::Range(float min, float max) {
  if (min == max) return min;
  const float v = min + (max - min) * Value();
  // Rounding could step just past a bound; keep the result inside [min, max].
  return min < max ? std::clamp(v, min, max) : std::clamp(v, max, min);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t bits;
  do {
    bits = NextBits();
  } while (bits >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(bits % span));
}

}  // namespace engine
