// The tuning table: every broken value is refused with its file, section and field, and the scene
// hands every value to the component it belongs to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "core/GameManager.h"
#include "data/DataError.h"
#include "data/TuningData.h"
#include "engine/GameObject.h"
#include "engine/physics/Rigidbody2D.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/CameraController.h"
#include "play/CharaCtr.h"
#include "play/CoinCtr.h"
#include "play/PlayerController.h"
#include "scene/GameData.h"
#include "scene/Templates.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Both halves of the tests start from this file: the error cases break one thing in it, and the
// scene tests load it before replacing values. It therefore has to load without errors itself.
const std::string kShipped = std::string(BLOCKHOP_ASSET_DIR) + "/data/tuning.json";

// Parsed afresh on each call, so a case edits its own copy. If the file cannot be opened, the
// parser throws on the empty input and the case fails there.
json Shipped() {
  std::ifstream in(kShipped);
  return json::parse(in);
}

// One fault to plant in the shipped table. `field` and `value` together choose between removing a
// section, replacing it, removing a field and setting a field.
struct BadTuning {
  const char* section;
  const char* field;  // null: the whole section is replaced by `value` (removed without one)
  const char* value;  // JSON text; null removes the field
  // Only the end of the expected error; the test puts the path and section in front of it.
  const char* message;
};

class TuningErrors : public testing::TestWithParam<BadTuning> {
 protected:
  void TearDown() override { fs::remove_all(dir_); }
  // The process id keeps test processes running in parallel out of each other's files. Cases
  // within one process reuse the path, which TearDown empties between them.
  fs::path dir_ = fs::temp_directory_path() / ("blockhop_tuning_" + std::to_string(getpid()));
};

// Each case plants a single fault in an otherwise shipped document, so the error can only come
// from that fault.
TEST_P(TuningErrors, NameTheFileSectionAndField) {
  const BadTuning& c = GetParam();
  json doc = Shipped();
  if (!c.field && !c.value) {
    doc.erase(c.section);
  } else if (!c.field) {
    doc[c.section] = json::parse(c.value);
  } else if (!c.value) {
    doc[c.section].erase(c.field);
  } else {
    // Indexing adds a key that is absent. That is how "jumpForse" arrives as an extra field while
    // the real jumpForce stays in place, and the branch for whole sections adds "cameras" the same
    // way.
    doc[c.section][c.field] = json::parse(c.value);
  }
  fs::create_directories(dir_);
  const std::string path = (dir_ / "tuning.json").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(path) << doc.dump();
  try {
    LoadTuningData(path);
    FAIL() << "accepted " << doc.dump();
  } catch (const DataError& e) {
    // The whole text is compared, not a part of it. The first case expects "DATA: ", the path,
    // then " character: field jumpForce: must be above zero".
    EXPECT_EQ(std::string(e.what()), "DATA: " + path + " " + c.section + ": " + c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TuningErrors,
    testing::Values(
        BadTuning{"character", "jumpForce", "0", "field jumpForce: must be above zero"},
        BadTuning{"character", "mass", "-1", "field mass: must be above zero"},
        BadTuning{"character", "gravityScale", "\"heavy\"",
                  "field gravityScale: expected a number"},
        BadTuning{"character", "dropDelay", "-0.1", "field dropDelay: must not be below zero"},
        BadTuning{"character", "strikeImpulse", nullptr, "field strikeImpulse: missing"},
        BadTuning{"character", "fallDepth", "0", "field fallDepth: must be above zero"},
        BadTuning{"character", "jumpForse", "12", "field jumpForse: unknown field"},
        BadTuning{"character", "jumpForce", "1e300",
                  "field jumpForce: must be a finite number within 1e6"},
        BadTuning{"blocks", "maxMovementLeft", "5", "field maxMovementLeft: must be below zero"},
        BadTuning{"blocks", "maxMovementRight", "0", "field maxMovementRight: must be above zero"},
        BadTuning{"blocks", "blockSnapRange", "null", "field blockSnapRange: expected a number"},
        BadTuning{"coins", "threshold", "10.5", "field threshold: must be within 0..10"},
        BadTuning{"coins", nullptr, "[1, 2]", "expected an object of fields"},
        BadTuning{"camera", "liftSeconds", "-1", "field liftSeconds: must not be below zero"},
        BadTuning{"camera", nullptr, nullptr, "missing"},
        BadTuning{"cameras", nullptr, "{}", "unknown section"}));

// Values unlike the components' own defaults, so a value the scene forgets to apply shows.
TuningData Unusual() {
  TuningData t = LoadTuningData(kShipped);
  t.character = {.jumpForce = 13.5f,
                 .mass = 1.25f,
                 .gravityScale = 2.75f,
                 .dropDelay = 0.45f,
                 .bodyOffDelay = 1.5f,
                 .strikeImpulse = 9,
                 .fallDepth = 3.5f};
  t.blocks = {.blockSnapRange = 0.07f,
              .maxMovementLeft = -4.5f,
              .maxMovementRight = 4.25f,
              .continueSpawnDelay = 1.75f};
  t.coins = {.threshold = 8.5f, .sinkSeconds = 0.2f};
  t.camera = {.liftSeconds = 0.35f};
  return t;
}

class TuningScene : public testing::Test {
 protected:
  // The tuning is replaced before AttachTemplates and before the session gets the data, so
  // whatever either of them reads is already the unusual set.
  TuningScene() {
    auto data = std::make_shared<GameData>(LoadGameData(BLOCKHOP_ASSET_DIR));
    data->tuning = Unusual();
    AttachTemplates(*data);
    SessionOptions options;
    options.seed = 3;
    session_ = std::make_unique<GameSession>(options, data);
    app().StepFrame();
  }
  engine::Application& app() { return session_->app(); }

  std::unique_ptr<GameSession> session_;
};

TEST_F(TuningScene, EveryValueReachesItsComponent) {
  const TuningData t = Unusual();
  const CharaCtr* chara = app().FindComponent<CharaCtr>();
  ASSERT_NE(chara, nullptr);
  EXPECT_EQ(chara->jumpForce, t.character.jumpForce);
  EXPECT_EQ(chara->dropDelay, t.character.dropDelay);
  EXPECT_EQ(chara->bodyOffDelay, t.character.bodyOffDelay);
  EXPECT_EQ(chara->strikeImpulse, t.character.strikeImpulse);
  EXPECT_EQ(chara->fallDepth, t.character.fallDepth);
  const auto* body = chara->gameObject().GetComponent<engine::Rigidbody2D>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass(), t.character.mass);
  EXPECT_EQ(body->gravityScale(), t.character.gravityScale);

  const BlockManager* blocks = BlockManager::Instance();
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(blocks->blockSnapRange, t.blocks.blockSnapRange);
  EXPECT_EQ(blocks->coinThreshold, t.coins.threshold);
  EXPECT_EQ(blocks->continueSpawnDelay, t.blocks.continueSpawnDelay);
  BlockProperties& block = app().Instantiate(blocks->blockPrefab);
  const auto* mover = block.gameObject().GetComponent<BlockMovement>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->maxMovementLeft, t.blocks.maxMovementLeft);
  EXPECT_EQ(mover->maxMovementRight, t.blocks.maxMovementRight);
  engine::GameObject& coin = app().Instantiate(blocks->blockOnCoin);
  ASSERT_NE(coin.GetComponent<CoinCtr>(), nullptr);
  EXPECT_EQ(coin.GetComponent<CoinCtr>()->sinkSeconds, t.coins.sinkSeconds);

  const CameraController* camera = app().FindComponent<CameraController>();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->liftSeconds, t.camera.liftSeconds);
}

// The character's body drops and taps go live at the same moment, from the one drop delay.
TEST_F(TuningScene, TapsGoLiveWhenTheBodyDrops) {
  GameManager::Instance()->StartGame();
  const CharaCtr* chara = app().FindComponent<CharaCtr>();
  ASSERT_NE(chara, nullptr);
  const auto* body = chara->gameObject().GetComponent<engine::Rigidbody2D>();
  // Taken after StartGame and in the application's own time, which the test advances frame by
  // frame, so the speed of the machine does not matter.
  const double start = app().time().time();
  const double delay = Unusual().character.dropDelay;
  // With a delay of 0.45, both must stay off while less than 0.40 has passed, and both must be on
  // once 0.50 is reached. The 0.05 on either side leaves room for the switch to fall on a frame
  // boundary.
  while (app().time().time() - start < delay - 0.05) {
    EXPECT_FALSE(PlayerController::isPlay());
    EXPECT_FALSE(body->IsSimulated());
    app().StepFrame();
  }
  while (app().time().time() - start < delay + 0.05) app().StepFrame();
  EXPECT_TRUE(PlayerController::isPlay());
  EXPECT_TRUE(body->IsSimulated());
}

}  // namespace
}  // namespace game
