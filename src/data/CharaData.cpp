#include "data/CharaData.h"

#include "data/NamedSpriteTable.h"

namespace game {

CharaData LoadCharaData(const std::string& path, const std::string& assetDir) {
  return LoadNamedSpriteTable<CharaData>(path, assetDir, "sprite", &CatalogueItem::sprite, 2);
}

PartsData LoadPartsData(const std::string& path, const std::string& assetDir) {
  return LoadNamedSpriteTable<PartsData>(path, assetDir, "sprite", &CatalogueItem::sprite, 2);
}

}  // namespace game
