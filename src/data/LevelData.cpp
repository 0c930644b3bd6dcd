#include "data/LevelData.h"

#include "data/JsonTable.h"

namespace game {
namespace {

template <class Row>
std::vector<Row> LoadRanges(const JsonTable& table, const std::string& key) {
  const nlohmann::json& rows = table.Array(key);
  if (rows.size() < LevelData::kPatternKeys) {
    table.Fail(key, "has " + std::to_string(rows.size()) + " rows, needs at least " +
                        std::to_string(LevelData::kPatternKeys));
  }
  std::vector<Row> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = key + " row " + std::to_string(i);
    Row row{table.Number(rows[i], where, "min"), table.Number(rows[i], where, "max")};
    if (!(row.min > 0)) table.Fail(where, "field min must be above zero");
    if (!(row.max > 0)) table.Fail(where, "field max must be above zero");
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
  if (table.root().contains("minArrivalGap")) {
    data.minArrivalGap = table.Number(table.root(), "top level", "minArrivalGap");
    if (!(data.minArrivalGap >= 0))
      table.Fail("top level", "field minArrivalGap must not be below zero");
  }
  if (table.root().contains("firstInterval")) {
    data.firstInterval = table.Number(table.root(), "top level", "firstInterval");
    if (!(data.firstInterval > 0))
      table.Fail("top level", "field firstInterval must be above zero");
  }
  return data;
}

}  // namespace game
