/*
 * Parses a whole JSON file once and then hands out checked pieces of it. The constructor makes
 * sure the root is an object, Array finds a list in it, and the field readers take one row of that
 * list with a text saying where it is. A failed check ends in a DataError that carries the file
 * path.
 */
#include "data/JsonTable.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "data/DataError.h"
#include "engine/JsonText.h"

namespace game {

JsonTable::JsonTable(std::string path) : path_(std::move(path)) {
  // The parameter has been moved from by now, so the body works with path_.
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw DataError(path_ + ": file not found or not readable");
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<nlohmann::json> root = engine::ParseJsonText(text.str(), error);
  if (!root) throw DataError(path_ + ": " + error);
  root_ = std::move(*root);
  if (!root_.is_object()) throw DataError(path_ + ": expected a JSON object at the top");
}

// The reference points into root_, so it must not be used after the table object is gone.
const nlohmann::json& JsonTable::Array(const std::string& key) const {
  auto it = root_.find(key);
  if (it == root_.end()) Fail(key, "missing");
  if (!it->is_array()) Fail(key, "expected an array");
  return *it;
}

float JsonTable::Number(const nlohmann::json& row, const std::string& where,
                        const std::string& field) const {
  if (!row.is_object()) Fail(where, "expected an object");
  auto it = row.find(field);
  if (it == row.end()) Fail(where, "field " + field + " is missing");
  if (!it->is_number()) Fail(where, "field " + field + ": expected a number");
  // A number such as 1e300 fits a double but not a float, so it passes the type check and is
  // refused here.
  const std::optional<float> value = engine::FiniteFloat(*it);
  if (!value) Fail(where, "field " + field + ": beyond the range of a float");
  return *value;
}

float JsonTable::Number(const nlohmann::json& row, const std::string& where,
                        const std::string& field, float max) const {
  // Only the upper limit is added here; a lower bound is left to the caller.
  const float value = Number(row, where, field);
  if (value > max) {
    std::ostringstream limit;
    limit << "field " << field << ": " << value << " is above the limit of " << max;
    Fail(where, limit.str());
  }
  return value;
}

std::string JsonTable::String(const nlohmann::json& row, const std::string& where,
                              const std::string& field) const {
  if (!row.is_object()) Fail(where, "expected an object");
  auto it = row.find(field);
  if (it == row.end()) Fail(where, "field " + field + " is missing");
  if (!it->is_string()) Fail(where, "field " + field + ": expected a string");
  return it->get<std::string>();
}

int JsonTable::Integer(const nlohmann::json& row, const std::string& where,
                       const std::string& field) const {
  if (!row.is_object()) Fail(where, "expected an object");
  auto it = row.find(field);
  if (it == row.end()) Fail(where, "field " + field + " is missing");
  if (!it->is_number()) Fail(where, "field " + field + ": expected a number");
  // The range is tested on the double before the cast, because converting a value outside int is
  // undefined. 5.0 passes, while 3000000000 fails the upper limit.
  const double value = it->get<double>();
  if (value != std::floor(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    Fail(where, "field " + field + ": expected a whole number");
  }
  return static_cast<int>(value);
}

void JsonTable::Fail(const std::string& where, const std::string& what) const {
  throw DataError(path_ + " " + where + ": " + what);
}

}  // namespace game
