#include "scene/GameData.h"

#include <filesystem>

#include "data/DataError.h"
#include "engine/particles/ParticleEffects.h"
#include "scene/Templates.h"

namespace game {
namespace {

engine::SpritePtr RequireSprite(const std::string& assetDir, const std::string& file) {
  engine::SpritePtr sprite = engine::LoadSprite(assetDir + "/" + file);
  if (!sprite) throw DataError(assetDir + "/" + file + ": sprite cannot be read");
  return sprite;
}

}  // namespace

GameData LoadGameData(const std::string& assetDir) {
  GameData data;
  data.assetDir = assetDir;
  data.level = LoadLevelData(assetDir + "/data/level.json");
  data.blocks = LoadBlockData(assetDir + "/data/blocks.json", assetDir);
  data.characters = LoadCharaData(assetDir + "/data/characters.json", assetDir);
  data.parts = LoadPartsData(assetDir + "/data/parts.json", assetDir);
  data.sprites.title = RequireSprite(assetDir, "sprites/ui/title_ja.svg");
  data.sprites.titleEn = RequireSprite(assetDir, "sprites/ui/title_en.svg");
  data.sprites.button = RequireSprite(assetDir, "sprites/ui/button.svg");
  data.sprites.ground = RequireSprite(assetDir, "sprites/ground.svg");
  data.sprites.coin = RequireSprite(assetDir, "sprites/coin.svg");
  data.sprites.rig = RequireSprite(assetDir, "sprites/rig.svg");
  data.sprites.board = RequireSprite(assetDir, "sprites/ui/panel.svg");
  for (const char* icon : {"settings", "close", "sound_on", "sound_off", "music_on", "music_off",
                           "leaderboard", "achievements", "rate", "privacy", "credit", "twitter",
                           "facebook", "restart", "home", "characters"}) {
    data.sprites.icons[icon] = RequireSprite(assetDir, std::string("sprites/ui/icon_") + icon + ".svg");
  }
  const std::filesystem::path scenery = std::filesystem::path(assetDir) / "sprites/scenery";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scenery, ec)) {
    if (entry.path().extension() != ".svg") continue;
    data.sprites.scenery[entry.path().stem().string()] =
        RequireSprite(assetDir, "sprites/scenery/" + entry.path().filename().string());
  }
  if (data.sprites.scenery.empty()) throw DataError(scenery.string() + ": no scenery sprites");
  data.links = LoadLinkSettings(assetDir + "/data/links.json");
  try {
    data.effects = engine::LoadParticleEffects(assetDir + "/data/effects.json");
  } catch (const engine::ParticleError& e) {
    throw DataError(e.what());
  }
  std::string error;
  data.sounds = engine::LoadSoundBank(assetDir + "/sounds", error);
  if (!error.empty()) throw DataError(error);
  AttachTemplates(data);
  return data;
}

}  // namespace game
