// Everything the game scene is built from that lives in files: the designer tables and the
// sprites. Loaded and checked once at start-up, so a broken file stops the game before it runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/AchievementData.h"
#include "data/BlockData.h"
#include "data/CharaData.h"
#include "data/LangData.h"
#include "data/LangFonts.h"
#include "data/LevelData.h"
#include "data/TuningData.h"
#include "engine/audio/SoundBank.h"
#include "engine/particles/ParticleSettings.h"
#include "engine/render/Sprite.h"
#include "services/AppInfo.h"

namespace game {

struct GameSprites {
  engine::SpritePtr title;        // the title image on the curtain (scene's own, Japanese)
  engine::SpritePtr titleEn;      // the title for every other language
  engine::SpritePtr titleSky;     // the sky behind the title, stretched over the curtain
  engine::SpritePtr button;       // a large rounded button face
  engine::SpritePtr ground;       // the ground at the foot of the tower
  engine::SpritePtr coin;         // the coin some blocks carry
  engine::SpritePtr rope;         // the drop rig's rope, stretched to its length
  engine::SpritePtr claw;         // the drop rig's claw the character hangs from before play
  engine::SpritePtr board;        // the stack-count board and the dialog panel
  engine::SpritePtr lockCover;    // over a locked entry of the carousel
  engine::SpritePtr stand;        // the neutral stand an accessory is shown on
  engine::SpritePtr buttonGreen;  // a large button face for a positive action
  engine::SpritePtr categoryTab;  // a white tab, tinted when its category is chosen
  engine::SpritePtr selectMark;   // the centred item can be chosen
  engine::SpritePtr lockMark;     // the centred item is locked
  engine::SpritePtr plate;        // a rounded plate behind the header's numbers
  engine::SpritePtr card;         // the game-over screen's backdrop, tinted
  engine::SpritePtr spotlight;    // a soft pool of light under the centred entry
  engine::SpritePtr particleDot;  // the picture of particles whose effect names none
  // Round icon buttons by name ("settings", "sound_on", ...: sprites/ui/icon_<name>.svg).
  std::map<std::string, engine::SpritePtr> icons;
  engine::SpritePtr Icon(const std::string& name) const {
    auto it = icons.find(name);
    return it == icons.end() ? nullptr : it->second;
  }
  // The capsule machine's pieces by name ("globe", "dial", ...: sprites/capsule/<name>.svg);
  // null for a missing name.
  std::map<std::string, engine::SpritePtr> capsule;
  engine::SpritePtr Capsule(const std::string& name) const {
    auto it = capsule.find(name);
    return it == capsule.end() ? nullptr : it->second;
  }
  // The coin reward screen's pictures by file stem (sprites/reward/<name>.svg: "gift_box",
  // "gift_lid", "sunburst", "backdrop", "coin_pile"); null for a missing name.
  std::map<std::string, engine::SpritePtr> reward;
  engine::SpritePtr Reward(const std::string& name) const {
    auto it = reward.find(name);
    return it == reward.end() ? nullptr : it->second;
  }
  engine::SpritePtr newBestMark;  // the badge beside a beaten best score
  // The background's pictures by file stem (sprites/scenery/<name>.svg: "cloud", "plane", ...).
  std::map<std::string, engine::SpritePtr> scenery;
  engine::SpritePtr Scenery(const std::string& name) const {
    auto it = scenery.find(name);
    return it == scenery.end() ? nullptr : it->second;
  }
};

struct GameData {
  std::string assetDir;
  LevelData level;
  TuningData tuning;  // the character's, the blocks', the coins' and the camera's values
  BlockData blocks;
  CharaData characters;  // templates filled by the scene
  PartsData parts;
  engine::SoundBank sounds;                                 // every clip by entry name
  std::map<std::string, engine::ParticleSettings> effects;  // particle effects by name
  LinkSettings links;
  std::vector<ScoreAchievement> achievements;  // in table order
  LangData lang;                               // the fixed screen texts per language
  LangFonts fonts;                             // their font per script
  GameSprites sprites;
};

// Loads assetDir/data/*.json and the sprites; throws DataError naming the file, row and field.
GameData LoadGameData(const std::string& assetDir);

}  // namespace game
