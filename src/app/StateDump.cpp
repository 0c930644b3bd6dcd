#include "app/StateDump.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/LevelManager.h"

namespace game {
namespace {

// Four decimals: enough to read positions and times, and stable to compare.
double Round(double v) {
  const double r = std::round(v * 10000.0) / 10000.0;
  return r == 0 ? 0 : r;  // no "-0"
}

nlohmann::ordered_json DumpBlocks(engine::Application& app) {
  std::vector<BlockProperties*> blocks = app.FindComponents<BlockProperties>();
  std::stable_sort(blocks.begin(), blocks.end(), [](BlockProperties* a, BlockProperties* b) {
    return a->transform().position().y < b->transform().position().y;
  });
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (BlockProperties* block : blocks) {
    const engine::Vec3 p = block->transform().position();
    const BlockMovement* mover = block->GetBlockMovement();
    out.push_back({{"x", Round(p.x)},
                   {"y", Round(p.y)},
                   {"moving", mover && mover->ShouldMove()},
                   {"charaOn", block->CharaOn}});
  }
  return out;
}

}  // namespace

nlohmann::ordered_json DumpState(engine::Application& app) {
  nlohmann::ordered_json s;
  s["time"] = Round(app.time().time());
  const GameManager* game = GameManager::Instance();
  s["state"] = game ? std::string(GameStateName(game->GetGameState())) : "None";
  s["gameCount"] = GameManager::GameCount();
  const LevelManager* levels = LevelManager::Instance();
  s["level"] = levels ? levels->level() : 0;
  s["pattern"] = levels ? levels->pattern : std::vector<int>{};
  const BlockManager* blocks = BlockManager::Instance();
  s["blockCreateNum"] = blocks ? blocks->BlockCreateNum() : 0;
  s["timeOut"] = blocks ? Round(blocks->TimeOut()) : 0.0;
  s["blocks"] = DumpBlocks(app);
  return s;
}

}  // namespace game
