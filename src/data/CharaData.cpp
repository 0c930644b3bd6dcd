/*
 * Loads the character and the accessory tables through one template, which differs between the two
 * calls only in the table type it fills. Each row goes through the same chain of name, path check
 * and sprite load, and the first failure throws. The obj member of the items is left untouched
 * here.
 */
#include "data/CharaData.h"

#include "data/JsonTable.h"
#include "engine/AssetPath.h"

namespace game {
namespace {

template <class Table>
Table LoadNamedSprites(const std::string& path, const std::string& assetDir,
                       const char* spriteField, size_t minItems) {
  // Both tables share one shape: a name and a picture per item.
  const JsonTable table(path);
  const nlohmann::json& rows = table.Array("Items");
  // With minItems at 2, a table of one row fails here, before a picture is read.
  if (rows.size() < minItems) {
    table.Fail("Items", "has " + std::to_string(rows.size()) + " items, needs at least " +
                            std::to_string(minItems));
  }
  Table data;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "Items row " + std::to_string(i);
    typename Table::Item item;
    item.name = table.String(rows[i], where, "name");
    const std::string file = table.String(rows[i], where, spriteField);
    std::string refused;
    const std::optional<std::string> full = engine::PathInside(assetDir, file, refused);
    if (!full) table.Fail(where, std::string("field ") + spriteField + ": " + refused);
    item.sprite = engine::LoadSprite(*full);
    // The message quotes the path as the table spells it, not the resolved one.
    if (!item.sprite) table.Fail(where, std::string("field ") + spriteField + ": cannot read " + file);
    data.Items.push_back(std::move(item));
  }
  return data;
}

}  // namespace

CharaData LoadCharaData(const std::string& path, const std::string& assetDir) {
  return LoadNamedSprites<CharaData>(path, assetDir, "sprite", 2);
}

PartsData LoadPartsData(const std::string& path, const std::string& assetDir) {
  return LoadNamedSprites<PartsData>(path, assetDir, "sprite", 2);
}

}  // namespace game
