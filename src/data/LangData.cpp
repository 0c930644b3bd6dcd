#include "data/LangData.h"

#include "data/JsonTable.h"

namespace game {
namespace {

struct ColumnField {
  LangColumn column;
  const char* name;
  // A pointer to member: the same entry reads or writes this text in whichever Item it is applied
  // to.
  std::string LangData::Item::*member;
};

// The order must match LangColumn, because FieldOf uses the enum value as the index: fr is 2 and
// has to be the third entry. A swapped pair would return the wrong language without an error.
constexpr ColumnField kColumnFields[LangData::kColumns] = {
    {LangColumn::en, "en", &LangData::Item::en},
    {LangColumn::jp, "jp", &LangData::Item::jp},
    {LangColumn::fr, "fr", &LangData::Item::fr},
    {LangColumn::de, "de", &LangData::Item::de},
    {LangColumn::it, "it", &LangData::Item::it},
    {LangColumn::kr, "kr", &LangData::Item::kr},
    {LangColumn::pt, "pt", &LangData::Item::pt},
    {LangColumn::es, "es", &LangData::Item::es},
    {LangColumn::ru, "ru", &LangData::Item::ru},
    {LangColumn::c_tc, "c_tc", &LangData::Item::c_tc},
    {LangColumn::c_sc, "c_sc", &LangData::Item::c_sc},
};

const ColumnField& FieldOf(LangColumn column) {
  return kColumnFields[static_cast<int>(column)];
}

}  // namespace

const std::string& LangData::Item::Text(LangColumn column) const {
  return this->*FieldOf(column).member;
}

std::optional<std::string> FillWording(const std::string& wording, const std::string& value) {
  static const std::string kSlot = "{0}";
  const size_t at = wording.find(kSlot);
  if (at == std::string::npos) return std::nullopt;
  return wording.substr(0, at) + value + wording.substr(at + kSlot.size());
}

const char* ColumnName(LangColumn column) {
  return FieldOf(column).name;
}

LangData LoadLangData(const std::string& path) {
  const JsonTable table(path);
  const nlohmann::json& rows = table.Array("Items");
  if (rows.empty()) table.Fail("Items", "has no rows");
  LangData data;
  data.Items.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "Items row " + std::to_string(i);
    LangData::Item item;
    item.key = table.String(rows[i], where, "key");
    if (item.key.empty()) table.Fail(where, "field key is empty");
    for (const ColumnField& field : kColumnFields) {
      item.*field.member = table.String(rows[i], where, field.name);
    }
    data.Items.push_back(std::move(item));
  }
  return data;
}

}  // namespace game
