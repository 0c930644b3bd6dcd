// The shape the block, character and accessory tables share: an array `Items` of rows, each a
// display name in every language and a picture file relative to the asset folder. One reader
// serves all three.
#pragma once

#include <string>

#include "data/JsonTable.h"
#include "data/LocalName.h"
#include "engine/AssetPath.h"
#include "engine/render/Sprite.h"

namespace game {

// Reads `path` into a Table whose Item has a `name` (a LocalName) and the picture member `sprite`,
// taken from the row's field `spriteField`. Throws DataError naming the file, row and field for
// fewer than `minItems` rows, a missing field, a name missing or empty in a language, a picture
// path that leaves the asset folder (even one naming a readable file, or one no file can have) or a
// picture that cannot be read (the reason given).
template <class Table>
Table LoadNamedSpriteTable(const std::string& path, const std::string& assetDir,
                           const char* spriteField, engine::SpritePtr Table::Item::*sprite,
                           size_t minItems) {
  const JsonTable table(path);
  const nlohmann::json& rows = table.Array("Items");
  if (rows.size() < minItems) {
    table.Fail("Items", "has " + std::to_string(rows.size()) + " items, needs at least " +
                            std::to_string(minItems));
  }
  Table data;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "Items row " + std::to_string(i);
    typename Table::Item item;
    item.name = ReadLocalName(table, rows[i], where, "name");
    const std::string file = table.String(rows[i], where, spriteField);
    std::string refused;
    const std::optional<std::string> full = engine::PathInside(assetDir, file, refused);
    if (!full) table.Fail(where, std::string("field ") + spriteField + ": " + refused);
    item.*sprite = engine::LoadSprite(*full, 100, &refused);
    if (!(item.*sprite))
      table.Fail(where,
                 std::string("field ") + spriteField + ": cannot read " + file + ": " + refused);
    data.Items.push_back(std::move(item));
  }
  return data;
}

}  // namespace game
