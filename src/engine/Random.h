// The one seeded random generator of an application. The mapping from raw bits to numbers is our
// own (not the standard distributions), so a seed gives the same sequence on every platform.
//   Range(float a, float b): uniform in [a, b]; either bound may come out.
//   Range(int a, int b):     uniform in [a, b); b never comes out.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1);

  void Seed(std::uint64_t seed);
  std::uint64_t SeedValue() const { return seed_; }

  float Range(float min, float max);
  int Range(int min, int max);
  // Uniform in [0, 1], both bounds included.
  float Value();
  std::uint32_t NextBits();
  // How Value maps raw bits: 0 gives 0 and all bits set give 1.
  static float UnitFromBits(std::uint32_t bits);

 private:
  std::mt19937 engine_;
  std::uint64_t seed_ = 1;
};

}  // namespace engine
