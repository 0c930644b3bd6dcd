#include "data/BlockData.h"

#include "data/NamedSpriteTable.h"

namespace game {

BlockData LoadBlockData(const std::string& path, const std::string& assetDir) {
  return LoadNamedSpriteTable<BlockData>(path, assetDir, "img", &BlockData::Item::img, 2);
}

}  // namespace game
