#include "data/LocalName.h"

#include "data/JsonTable.h"

namespace game {

LocalName::LocalName(const char* same) : LocalName(std::string(same)) {}

LocalName::LocalName(const std::string& same) {
  texts.fill(same);
}

const std::string& LocalName::In(LangColumn column) const {
  return texts[static_cast<size_t>(column)];
}

LocalName ReadLocalName(const JsonTable& table, const nlohmann::json& row, const std::string& where,
                        const std::string& field) {
  if (!row.is_object()) table.Fail(where, "expected an object");
  const auto it = row.find(field);
  if (it == row.end()) table.Fail(where, "field " + field + " is missing");
  const std::string named = "field " + field;
  if (!it->is_object()) {
    table.Fail(where,
               named + ": expected an object with a name in each language (\"en\", \"jp\", ...)");
  }
  LocalName name;
  for (int i = 0; i < LangData::kColumns; ++i) {
    const auto column = static_cast<LangColumn>(i);
    const std::string language = ColumnName(column);
    const auto text = it->find(language);
    if (text == it->end()) table.Fail(where, named + ": language " + language + " is missing");
    if (!text->is_string())
      table.Fail(where, named + ": language " + language + ": expected a string");
    name.texts[i] = text->get<std::string>();
    if (name.texts[i].empty()) table.Fail(where, named + ": language " + language + " is empty");
  }
  // Every column was found, so any further member is one the table does not have (a typo).
  if (it->size() > static_cast<size_t>(LangData::kColumns)) {
    for (const auto& member : it->items()) {
      bool known = false;
      for (int i = 0; i < LangData::kColumns; ++i) {
        known = known || member.key() == ColumnName(static_cast<LangColumn>(i));
      }
      if (!known) table.Fail(where, named + ": unknown language " + member.key());
    }
  }
  return name;
}

}  // namespace game
