// The character and accessory tables: each item a display name, its picture, and the template
// the game copies (built by the scene from the picture). Item 0 of the parts table stands for
// wearing no accessory.
#pragma once

#include <string>
#include <vector>

#include "engine/Template.h"
#include "engine/render/Sprite.h"

namespace game {

struct CharaData {
  struct Item {
    std::string name;
    engine::SpritePtr sprite;
    engine::Template obj;  // set by the scene
  };
  std::vector<Item> Items;
};

struct PartsData {
  struct Item {
    std::string name;
    engine::SpritePtr sprite;
    engine::Template obj;  // set by the scene
  };
  std::vector<Item> Items;
};

// Load {"Items": [{"name": ..., "sprite": ...}]}; sprite paths are relative to `assetDir`.
// The capsule machine draws from index 1 upwards, so each table needs at least two items.
// Throws DataError naming the file, row and field.
CharaData LoadCharaData(const std::string& path, const std::string& assetDir);
PartsData LoadPartsData(const std::string& path, const std::string& assetDir);

}  // namespace game
