// The block-skin table: each item a display name in every language and the sprite every block
// of the tower wears.
#pragma once

#include <string>
#include <vector>

#include "data/LocalName.h"
#include "engine/render/Sprite.h"

namespace game {

struct BlockData {
  struct Item {
    LocalName name;
    engine::SpritePtr img;
  };
  std::vector<Item> Items;
};

// Loads the table; sprite paths are relative to `assetDir`. Throws DataError for a missing file,
// an empty table, a missing field, a name missing in a language or a sprite that cannot be read.
BlockData LoadBlockData(const std::string& path, const std::string& assetDir);

}  // namespace game
