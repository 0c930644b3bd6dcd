#include "play/BlockManager.h"

#include "collection/CharacterManager.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "play/BlockMovement.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"

namespace game {
namespace {

// A float in [0, 10] at or above this puts a coin on the block: about 7 blocks in 100.
constexpr float kCoinThreshold = 9.3f;
constexpr engine::Vec3 kCoinLocalPosition{0, 0.5f, 20};
constexpr engine::Vec3 kMarkerStart{0, -30, 0};
constexpr engine::Vec3 kClearedBlockPosition{0, -20, 0};
constexpr float kContinueSpawnDelay = 2.0f;

}  // namespace

void BlockManager::Awake() { ClaimInstance(this); }

void BlockManager::OnDestroy() { ReleaseInstance(this); }

void BlockManager::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
}

void BlockManager::OnDisable() { GameManager::GameStateChanged().Unsubscribe(stateSubscription_); }

void BlockManager::Start() {
  ApplyBlockSkin();
  blockHeight = blockPrefab.Preview(app()).GetComponent<BlockProperties>()->getHeight();
  oldBlockProperties = firstBlock;
  if (BlockProperties* first = firstBlock.get()) first->CharaOn = true;
  for (int i = 0; i < kMarkerCount; ++i) {
    BlockEffectList.emplace_back(&app().Instantiate(effectBlockBase, kMarkerStart, {}));
  }
}

void BlockManager::ApplyBlockSkin() {
  CharacterManager* catalogue = CharacterManager::Instance();
  if (!catalogue || !catalogue->blockInfo) return;
  const auto& skins = catalogue->blockInfo->Items;
  int index = catalogue->CurrentBlockIndex();
  if (index < 0 || index >= static_cast<int>(skins.size())) {
    index = 0;
    catalogue->SetCurrentBlockIndex(0);
  }
  const engine::SpritePtr skin = skins[index].img;
  auto wear = [skin](engine::GameObject& root) {
    if (auto* sprite = root.GetComponentInChildren<engine::SpriteRenderer>()) sprite->sprite = skin;
  };
  blockPrefab.Modify(wear);
  effectBlockBase.Modify(wear);
  if (BlockProperties* first = firstBlock.get()) wear(first->gameObject());
}

void BlockManager::Update() {
  if (!_blockCreateAllow) return;
  timeElapsed += app().time().deltaTime();
  if (timeElapsed < timeOut) return;
  timeElapsed = 0;
  LevelManager& levels = *LevelManager::Instance();
  const TimePattern& wait = levels.levelData->timePatterns[levels.GetPatternkey()];
  timeOut = app().random().Range(wait.min, wait.max);
  CreateBlock();
}

BlockProperties& BlockManager::TakeBlock() {
  // The pool can only run dry with 21 blocks sliding at once; a new copy serves then.
  while (_blockCreateNum > kNewBlockLimit && !BlockPool.empty()) {
    BlockProperties* pooled = BlockPool.front().get();
    BlockPool.pop_front();
    if (!pooled) continue;
    pooled->GetRb()->SetSimulated(true);
    return *pooled;
  }
  return app().Instantiate(blockPrefab);
}

void BlockManager::CreateBlock() {
  BlockProperties& block = TakeBlock();
  BlockMovement& mover = *block.GetBlockMovement();
  activeBlock = &block;
  activeBlockMovement = &mover;

  engine::Random& random = app().random();
  mover.direction = random.Range(0, 2) == 0 ? -1 : 1;
  const float x = mover.direction == 1 ? mover.maxMovementLeft : mover.maxMovementRight;
  const engine::Vec2 spawn{x, BlockTotalHeight()};
  block.transform().SetPosition({spawn.x, spawn.y, 0});
  block.GetRb()->SetPosition(spawn);

  LevelManager& levels = *LevelManager::Instance();
  const SpeedPattern& speed = levels.levelData->speedPatterns[levels.GetPatternkey()];
  mover.speed = random.Range(speed.min, speed.max);

  if (random.Range(0.0f, 10.0f) >= kCoinThreshold && blockOnCoin) {
    engine::GameObject& coin = app().Instantiate(blockOnCoin, &block.gameObject());
    coin.transform().SetLocalPosition(kCoinLocalPosition);
  }

  _blockCreateNum += 1;
  block.CharaOn = false;
  mover.SetShouldMove(true);
  MovingBlockList.emplace_back(&block);
}

void BlockManager::OnGameStateChanged(GameState newState, GameState oldState) {
  switch (newState) {
    case GameState::Playing:
      if (oldState == GameState::Prepare) {
        _blockCreateAllow = true;
      } else if (oldState == GameState::Continue) {
        engine::Tweens::DelayedCall(
            gameObject(), kContinueSpawnDelay, [this] { _blockCreateAllow = true; },
            /*ignoreTimeScale=*/true);
      }
      break;
    case GameState::Continue:
      _blockCreateNum = PlayerController::PlayerStackProperty().Value();
      ClearMovingBlocks();
      break;
    case GameState::GameOver:
      _blockCreateAllow = false;
      break;
    default:
      break;
  }
}

void BlockManager::ClearMovingBlocks() {
  for (auto& ref : MovingBlockList) {
    BlockProperties* block = ref.get();
    if (!block) continue;
    block->transform().SetPosition(kClearedBlockPosition);
    block->GetRb()->SetPosition(kClearedBlockPosition.xy());
    block->GetRb()->SetSimulated(false);
    BlockPool.push_back(ref);
  }
  MovingBlockList.clear();
}

}  // namespace game
