// Reading designer tables from JSON with errors that say where: "level.json timePatterns row 3:
// field min: expected a number". Shared by every table loader.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace game {

class JsonTable {
 public:
  // Reads and parses `path`; throws DataError when the file is missing or not valid JSON
  // (numbers beyond the range of a double included).
  explicit JsonTable(std::string path);

  const nlohmann::json& root() const { return root_; }
  const std::string& path() const { return path_; }

  // The array under `key` of the root object; throws when absent or not an array.
  const nlohmann::json& Array(const std::string& key) const;
  // Field readers for a row of an array; `where` is e.g. "timePatterns row 2".
  // A finite number a float holds; the second form also not above `max`.
  float Number(const nlohmann::json& row, const std::string& where, const std::string& field) const;
  float Number(const nlohmann::json& row, const std::string& where, const std::string& field,
               float max) const;
  std::string String(const nlohmann::json& row, const std::string& where,
                     const std::string& field) const;
  // A whole number that fits an int (5.0 counts; 5.5 does not).
  int Integer(const nlohmann::json& row, const std::string& where, const std::string& field) const;
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const;

 private:
  std::string path_;
  nlohmann::json root_;
};

}  // namespace game
