// The scene's screens: the main canvas with the header, the start and game-over groups and the
// settings panel, bound to the screen manager; and the title curtain.
#pragma once

#include "scene/GameData.h"

namespace engine {
class Application;
class Text;
}  // namespace engine

namespace game {

// The labels the language manager fills, gathered while the screens are built: the settings
// panel gives its five, the game-over and reward screens theirs. Null: not in the scene.
struct LangLabels {
  engine::Text* rewardGet = nullptr;
  engine::Text* gachaItem = nullptr;
  engine::Text* adContinue = nullptr;
  engine::Text* adCoinGet = nullptr;
  engine::Text* multiCoinGet = nullptr;
  engine::Text* sound = nullptr;
  engine::Text* bgm = nullptr;
  engine::Text* rate = nullptr;
  engine::Text* privacy = nullptr;
  engine::Text* credit = nullptr;
};

LangLabels BuildScreens(engine::Application& app, const GameData& data);
// The language manager, once every label it fills exists.
void BuildLanguages(engine::Application& app, const GameData& data, const LangLabels& labels);
void BuildCurtain(engine::Application& app, const GameData& data);

}  // namespace game
