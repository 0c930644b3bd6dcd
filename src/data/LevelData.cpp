/*
 * Fills the difficulty table from two required arrays and two optional top-level numbers.
 * LoadRanges reads both arrays, and its row type picks the upper limit that JsonTable::Number
 * enforces. The lower bounds and the order of min and max are checked here.
 */
#include "data/LevelData.h"

#include <type_traits>

#include "data/JsonTable.h"

namespace game {
namespace {

// Beyond a minute between blocks the player waits with nothing to do; a block sliding faster than
// 100 units a second crosses the whole screen (about 11 units) in under a frame.
constexpr float kMaxSeconds = 60;
constexpr float kMaxSpeed = 100;

template <class Row>
constexpr float kRangeLimit = std::is_same_v<Row, TimePattern> ? kMaxSeconds : kMaxSpeed;

template <class Row>
std::vector<Row> LoadRanges(const JsonTable& table, const std::string& key) {
  const nlohmann::json& rows = table.Array(key);
  // Too few rows would leave a pattern key without a range; rows beyond the fifth are checked and
  // kept as well.
  if (rows.size() < LevelData::kPatternKeys) {
    table.Fail(key, "has " + std::to_string(rows.size()) + " rows, needs at least " +
                        std::to_string(LevelData::kPatternKeys));
  }
  std::vector<Row> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = key + " row " + std::to_string(i);
    Row row{table.Number(rows[i], where, "min", kRangeLimit<Row>),
            table.Number(rows[i], where, "max", kRangeLimit<Row>)};
    if (!(row.min > 0)) table.Fail(where, "field min must be above zero");
    if (!(row.max > 0)) table.Fail(where, "field max must be above zero");
    // Equal bounds are allowed, so 2 and 2 is a range of one value, while min 3 with max 2 is
    // refused.
    if (row.min > row.max) table.Fail(where, "min > max");
    out.push_back(row);
  }
  return out;
}

}  // namespace

LevelData LoadLevelData(const std::string& path) {
  const JsonTable table(path);
  LevelData data;
  data.timePatterns = LoadRanges<TimePattern>(table, "timePatterns");
  data.speedPatterns = LoadRanges<SpeedPattern>(table, "speedPatterns");
  // An absent field keeps the default from LevelData. A field that is present but null or a string
  // is an error and does not fall back to it.
  if (table.root().contains("minArrivalGap")) {
    data.minArrivalGap = table.Number(table.root(), "top level", "minArrivalGap", kMaxSeconds);
    if (!(data.minArrivalGap >= 0))
      table.Fail("top level", "field minArrivalGap must not be below zero");
  }
  if (table.root().contains("firstInterval")) {
    data.firstInterval = table.Number(table.root(), "top level", "firstInterval", kMaxSeconds);
    if (!(data.firstInterval > 0))
      table.Fail("top level", "field firstInterval must be above zero");
  }
  return data;
}

}  // namespace game
