#include "scene/GameData.h"

#include <filesystem>

#include "data/DataError.h"
#include "engine/particles/ParticleEffects.h"
#include "scene/Templates.h"

namespace game {
namespace {

engine::SpritePtr RequireSprite(const std::string& assetDir, const std::string& file) {
  std::string error;
  engine::SpritePtr sprite = engine::LoadSprite(assetDir + "/" + file, 100, &error);
  if (!sprite) throw DataError(assetDir + "/" + file + ": sprite cannot be read: " + error);
  return sprite;
}

}  // namespace

GameData LoadGameData(const std::string& assetDir) {
  GameData data;
  data.assetDir = assetDir;
  data.level = LoadLevelData(assetDir + "/data/level.json");
  data.tuning = LoadTuningData(assetDir + "/data/tuning.json");
  data.blocks = LoadBlockData(assetDir + "/data/blocks.json", assetDir);
  data.characters = LoadCharaData(assetDir + "/data/characters.json", assetDir);
  data.parts = LoadPartsData(assetDir + "/data/parts.json", assetDir);
  data.sprites.title = RequireSprite(assetDir, "sprites/ui/title_ja.svg");
  data.sprites.titleEn = RequireSprite(assetDir, "sprites/ui/title_en.svg");
  data.sprites.titleSky = RequireSprite(assetDir, "sprites/ui/title_sky.svg");
  data.sprites.button = RequireSprite(assetDir, "sprites/ui/button.svg");
  data.sprites.ground = RequireSprite(assetDir, "sprites/ground.svg");
  data.sprites.coin = RequireSprite(assetDir, "sprites/coin.svg");
  data.sprites.rope = RequireSprite(assetDir, "sprites/rope.svg");
  data.sprites.claw = RequireSprite(assetDir, "sprites/claw.svg");
  data.sprites.board = RequireSprite(assetDir, "sprites/ui/panel.svg");
  data.sprites.lockCover = RequireSprite(assetDir, "sprites/collection/lock_cover.svg");
  data.sprites.stand = RequireSprite(assetDir, "sprites/collection/stand.svg");
  data.sprites.buttonGreen = RequireSprite(assetDir, "sprites/ui/button_green.svg");
  data.sprites.categoryTab = RequireSprite(assetDir, "sprites/ui/category_tab.svg");
  data.sprites.selectMark = RequireSprite(assetDir, "sprites/ui/mark_select.svg");
  data.sprites.lockMark = RequireSprite(assetDir, "sprites/ui/mark_lock.svg");
  data.sprites.plate = RequireSprite(assetDir, "sprites/ui/plate.svg");
  data.sprites.card = RequireSprite(assetDir, "sprites/ui/card.svg");
  data.sprites.spotlight = RequireSprite(assetDir, "sprites/collection/spotlight.svg");
  data.sprites.particleDot = RequireSprite(assetDir, "sprites/particle_dot.svg");
  for (const char* icon : {"settings", "close", "sound_on", "sound_off", "music_on", "music_off",
                           "leaderboard", "achievements", "rate", "privacy", "credit", "twitter",
                           "facebook", "restart", "home", "characters", "capsule", "ad"}) {
    data.sprites.icons[icon] =
        RequireSprite(assetDir, std::string("sprites/ui/icon_") + icon + ".svg");
  }
  for (const char* piece : {"globe", "body", "dial", "capsule_top", "capsule_bottom", "shine",
                            "price_tag", "new_mark", "floor"}) {
    data.sprites.capsule[piece] =
        RequireSprite(assetDir, std::string("sprites/capsule/") + piece + ".svg");
  }
  for (const char* picture : {"gift_box", "gift_lid", "sunburst", "backdrop", "coin_pile"}) {
    data.sprites.reward[picture] =
        RequireSprite(assetDir, std::string("sprites/reward/") + picture + ".svg");
  }
  data.sprites.newBestMark = RequireSprite(assetDir, "sprites/ui/mark_new_best.svg");
  data.sprites.capsule["button_open"] = RequireSprite(assetDir, "sprites/ui/button_pink.svg");
  data.sprites.capsule["button_close"] = RequireSprite(assetDir, "sprites/ui/button_green.svg");
  const std::filesystem::path scenery = std::filesystem::path(assetDir) / "sprites/scenery";
  // Stepped with an error code: a folder that fails mid-way is a data error, never a throw of
  // the standard library's own.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(scenery, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() != ".svg") continue;
    data.sprites.scenery[it->path().stem().string()] =
        RequireSprite(assetDir, "sprites/scenery/" + it->path().filename().string());
  }
  if (ec) throw DataError(scenery.string() + ": cannot read the folder (" + ec.message() + ")");
  if (data.sprites.scenery.empty()) throw DataError(scenery.string() + ": no scenery sprites");
  data.links = LoadLinkSettings(assetDir + "/data/links.json");
  data.achievements = LoadAchievementData(assetDir + "/data/achievements.json");
  data.lang = LoadLangData(assetDir + "/data/lang.json");
  data.fonts = LoadLangFonts(assetDir + "/data/fonts.json", assetDir);
  try {
    data.effects = engine::LoadParticleEffects(assetDir + "/data/effects.json");
  } catch (const engine::ParticleError& e) {
    throw DataError(e.what());
  }
  std::string error;
  // Clips render on first play; the user's cache keeps them between runs.
  data.sounds = engine::LoadSoundBank(
      assetDir + "/sounds", error,
      std::make_shared<const engine::ClipCache>(engine::ClipCache::DefaultFolder()));
  if (!error.empty()) throw DataError(error);
  AttachTemplates(data);
  return data;
}

}  // namespace game
