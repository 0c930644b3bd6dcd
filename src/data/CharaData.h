// The character and accessory tables: each item a display name in every language, its picture,
// and the template the game copies (built by the scene from the picture). Item 0 of the parts
// table stands for wearing no accessory.
#pragma once

#include <string>
#include <vector>

#include "data/LocalName.h"
#include "engine/Template.h"
#include "engine/render/Sprite.h"

namespace game {

// One entry of the character or the accessory table.
struct CatalogueItem {
  LocalName name;
  engine::SpritePtr sprite;
  engine::Template obj;  // set by the scene
};

// A catalogue table; the tag keeps the characters and the accessories apart as types.
template <class Tag>
struct CatalogueTable {
  using Item = CatalogueItem;
  std::vector<Item> Items;
};

using CharaData = CatalogueTable<struct CharaTag>;
using PartsData = CatalogueTable<struct PartsTag>;

// Load {"Items": [{"name": {"en": ..., "jp": ..., ...}, "sprite": ...}]}; sprite paths are relative
// to `assetDir`. The capsule machine draws from index 1 upwards, so each table needs at least two
// items. Throws DataError naming the file, row and field.
CharaData LoadCharaData(const std::string& path, const std::string& assetDir);
PartsData LoadPartsData(const std::string& path, const std::string& assetDir);

}  // namespace game
