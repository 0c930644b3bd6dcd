// The block-skin table: each item a display name and the sprite every block of the tower wears.
#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace game {

struct BlockData {
  struct Item {
    std::string name;
    engine::SpritePtr img;
  };
  std::vector<Item> Items;
};

// Loads the table; sprite paths are relative to `assetDir`. Throws DataError for a missing file,
// an empty table, a missing field or a sprite that cannot be read.
BlockData LoadBlockData(const std::string& path, const std::string& assetDir);

}  // namespace game
