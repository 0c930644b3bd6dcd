// A display name written in each of the text table's eleven languages, as the catalogue's items
// carry it: {"en": "Robot", "jp": "ロボット", ...}. The screen shows the one of the device's
// language.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "data/LangData.h"

namespace game {

class JsonTable;

struct LocalName {
  LocalName() = default;
  // The same text in every language, for names made in code (the tests' tables); implicit so a
  // table row can be written {"Robot", sprite}.
  LocalName(const char* same);
  LocalName(const std::string& same);

  // The name in `column`.
  const std::string& In(LangColumn column) const;

  std::array<std::string, LangData::kColumns> texts;
};

// Reads the row's `field` as a LocalName: an object with a non-empty string for every language
// column and nothing else. Throws DataError naming the file, row, field and language.
LocalName ReadLocalName(const JsonTable& table, const nlohmann::json& row, const std::string& where,
                        const std::string& field);

}  // namespace game
