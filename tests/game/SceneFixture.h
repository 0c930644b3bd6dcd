// A small game scene built in code for component tests: the state machine, score, levels,
// catalogue and block stream with a block of 1.6 x 0.8 units, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "collection/CharacterManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "data/BlockData.h"
#include "data/LevelData.h"
#include "data/TuningData.h"
#include "engine/Application.h"
#include "play/BlockManager.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"
#include "scene/GameData.h"
#include "scene/Templates.h"

namespace game::testing {

inline engine::SpritePtr TestSprite(float pixelWidth, float pixelHeight) {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = "test";
  sprite->pixelWidth = pixelWidth;
  sprite->pixelHeight = pixelHeight;
  return sprite;
}

// Every row the same, so spawn times and speeds are easy to predict.
inline LevelData UniformLevels(float waitMin, float waitMax, float speedMin, float speedMax) {
  LevelData data;
  for (int i = 0; i < LevelData::kPatternKeys; ++i) {
    data.timePatterns.push_back({waitMin, waitMax});
    data.speedPatterns.push_back({speedMin, speedMax});
  }
  return data;
}

class SceneFixture : public ::testing::Test {
 protected:
  static constexpr float kBlockHeight = 0.8f;

  SceneFixture() {
    data_.blocks.Items = {{"Plain", TestSprite(160, 80)}, {"Other", TestSprite(160, 80)}};
    data_.level = UniformLevels(1.0f, 2.0f, 2.0f, 3.0f);
    GameSprites& sprites = data_.sprites;
    sprites.title = TestSprite(600, 240);
    sprites.titleEn = TestSprite(600, 240);
    sprites.button = TestSprite(400, 130);
    sprites.ground = TestSprite(1000, 300);
    sprites.coin = TestSprite(40, 40);
    sprites.rope = TestSprite(12, 400);
    sprites.claw = TestSprite(70, 60);
    sprites.board = TestSprite(560, 720);
    sprites.lockCover = TestSprite(96, 96);
    sprites.stand = TestSprite(80, 80);
    data_.characters.Items = {{"One", TestSprite(80, 80), {}}, {"Two", TestSprite(80, 80), {}}};
    data_.parts.Items = {{"None", TestSprite(80, 80), {}}, {"Hat", TestSprite(80, 80), {}}};
    data_.tuning = LoadTuningData(std::string(BLOCKHOP_ASSET_DIR) + "/data/tuning.json");
    AttachTemplates(data_);
  }

  // The block stream alone, without a character to strike or land.
  void WithoutCharacter() { data_.characters.Items.clear(); }
  // Builds the scene; call after adjusting data_ or the save store.
  void Build(std::uint64_t seed = 7);
  void StartPlaying() {
    app().StepSeconds(0.6);
    GameManager::Instance()->StartGame();
  }
  // Steps until `done` holds; false when it still does not after `seconds`.
  template <class F>
  bool Until(F done, double seconds) {
    for (double t = 0; t < seconds; t += app().FrameLength()) {
      if (done()) return true;
      app().StepFrame();
    }
    return done();
  }
  // A tap for play (Space) in the next frame.
  void Tap() {
    app().input().KeyDown(engine::Key::Space);
    app().StepFrame();
    app().input().KeyUp(engine::Key::Space);
  }
  // Every sliding block, oldest first.
  std::vector<BlockProperties*> Moving() const;

  engine::Application& app() { return *app_; }
  GameManager& game() { return *GameManager::Instance(); }
  BlockManager& blocks() { return *BlockManager::Instance(); }

  GameData data_;
  std::string language_ = "en";
  engine::Screen screen_;  // the phone's screen and safe area
  // The store each Build gives its application; none keeps the application's own.
  std::function<std::unique_ptr<engine::SaveStore>()> makeSaveStore_;
  std::unique_ptr<engine::Application> app_;
};

}  // namespace game::testing
