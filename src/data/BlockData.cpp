/*
 * Builds the list of block skins: each row's picture path is resolved against the asset folder and
 * its sprite loaded at once. The first failure throws through JsonTable::Fail, so no half-filled
 * table is returned.
 */
#include "data/BlockData.h"

#include "data/JsonTable.h"
#include "engine/AssetPath.h"

namespace game {

BlockData LoadBlockData(const std::string& path, const std::string& assetDir) {
  const JsonTable table(path);
  const nlohmann::json& rows = table.Array("Items");
  if (rows.size() < 2) {
    table.Fail("Items", "has " + std::to_string(rows.size()) + " items, needs at least 2");
  }
  BlockData data;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = "Items row " + std::to_string(i);
    BlockData::Item item;
    item.name = table.String(rows[i], where, "name");
    const std::string img = table.String(rows[i], where, "img");
    std::string refused;
    // When there is no path in the result, refused holds the reason and completes the error
    // message.
    const std::optional<std::string> file = engine::PathInside(assetDir, img, refused);
    if (!file) table.Fail(where, "field img: " + refused);
    item.img = engine::LoadSprite(*file);
    if (!item.img) table.Fail(where, "field img: cannot read " + img);
    data.Items.push_back(std::move(item));
  }
  return data;
}

}  // namespace game
