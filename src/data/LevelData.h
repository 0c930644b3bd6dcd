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
// zero, waits at most 60 s and speeds at most 100 units/s; minArrivalGap, when given, 0..60 s;
// firstInterval, when given, above zero and at most 60 s. Throws DataError naming the file, row
// and field.
LevelData LoadLevelData(const std::string& path);

}  // namespace game
