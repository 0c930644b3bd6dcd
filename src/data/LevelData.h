// The difficulty table: per pattern key, the range of the wait before the next block (seconds)
// and the range of a new block's sliding speed (world units per second).
#pragma once

#include <string>
#include <vector>

namespace game {

struct TimePattern {
  float min = 0;
  float max = 0;
};

struct SpeedPattern {
  float min = 0;
  float max = 0;
};

struct LevelData {
  static constexpr int kPatternKeys = 5;  // keys 0 to 4 occur

  std::vector<TimePattern> timePatterns;
  std::vector<SpeedPattern> speedPatterns;
  // Seconds between one block coming to rest at the centre and the next reaching the character,
  // at the least; a block due sooner starts farther out. 0 leaves the stream as drawn.
  float minArrivalGap = 0;
  // Seconds from the start of play to the first block.
  float firstInterval = 3.0f;
};

// Loads and checks the table: at least five rows in each array, min <= max, every value above
// zero; minArrivalGap, when given, a number not below zero; firstInterval, when given, a number
// above zero. Throws DataError naming the file, row
// and field.
LevelData LoadLevelData(const std::string& path);

}  // namespace game
