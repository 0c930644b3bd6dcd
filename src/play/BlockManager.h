// The block stream: while a run is played, blocks appear one above the other at the left or right
// edge and slide to the centre line. Owns the spawn timer, the count of blocks created, the pool
// of reusable blocks and the queue of sliding blocks, and follows the game state.
#pragma once

#include <deque>
#include <limits>
#include <vector>

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/SingleInstance.h"
#include "engine/Template.h"
#include "play/BlockEffect.h"
#include "play/BlockProperties.h"

namespace game {

class BlockMovement;

class BlockManager : public engine::Component, public engine::SingleInstance<BlockManager> {
 public:
  // Only blocks numbered up to this are new copies; later ones come from the pool.
  static constexpr int kNewBlockLimit = 20;
  static constexpr int kMarkerCount = 7;

  float BlockHeight() const { return blockHeight; }
  // Spawn height of the next block, above the world's current origin.
  float BlockTotalHeight() const { return blockHeight * (1 + _blockCreateNum - baseBlocks_); }
  // Block heights the world has been shifted down in this run: a world y plus this many block
  // heights is the height above the foot of the tower.
  int BaseBlocks() const { return baseBlocks_; }
  int BlockCreateNum() const { return _blockCreateNum; }
  bool BlockCreateAllow() const { return _blockCreateAllow; }

  // The landing judgement: plain or perfect, the combo, score and coins, the glow markers, and
  // the block below goes back to the pool. A block counts once.
  void LandBlockCheck(BlockProperties& landBlock);
  float TimeOut() const { return timeOut; }
  // How far from the centre line a sliding block's edge meets the character's side: half the
  // block's width plus half the character's (the block's alone without a character).
  float ReachDistance(const BlockProperties& block) const;
  // Game time at which the latest block comes to rest at the centre if nobody touches it.
  double LastRestTime() const { return lastRestTime_; }
  float TimeElapsed() const { return timeElapsed; }

  // A coin was touched since the last landing.
  bool CoinFlg = false;

  // Designer-set.
  engine::Ref<BlockProperties> firstBlock;
  engine::TemplateOf<BlockProperties> blockPrefab;
  engine::TemplateOf<BlockEffect> effectBlockBase;
  engine::Template blockOnCoin;
  float blockSnapRange = 0.1f;
  // A draw from 0..10 at or above this puts a coin on a new block.
  float coinThreshold = 9.3f;
  float continueSpawnDelay = 2.0f;  // seconds after a continue before blocks come again
  // Once the stack stands this many blocks above the world's origin, everything in the world
  // moves down by as many block heights (0: never), so positions far up the tower keep the
  // precision of the first blocks.
  int rebaseBlocks = 0;

  // Working state, readable for the landing judgement, the state dump and tests.
  engine::Ref<BlockProperties> oldBlockProperties;
  engine::Ref<BlockProperties> activeBlock;
  engine::Ref<BlockMovement> activeBlockMovement;
  int justCount = 0;
  std::deque<engine::Ref<BlockProperties>> BlockPool;
  std::deque<engine::Ref<BlockProperties>> MovingBlockList;
  std::vector<engine::Ref<BlockEffect>> BlockEffectList;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void ApplyBlockSkin();
  void CreateBlock();
  float FairStartDistance(const BlockProperties& block, float distance, float speed) const;
  BlockProperties& TakeBlock();
  void ClearMovingBlocks();
  // After a fall the top block may not reach the centre line, where the character drops again.
  void CentreTopBlockAfterAFall();
  void CoinGetCheck(BlockProperties& landBlock);
  void ScoreCheck();
  void OnPerfectEffectAction(BlockProperties& landBlock);
  void PlaceMarker(int index, const BlockProperties& on, int justNum);
  void ParkMarkers();
  bool WorldIsSettled() const;
  void ShiftWorld(int blocks);

  float blockHeight = 0;
  int _blockCreateNum = 0;
  int baseBlocks_ = 0;
  float timeOut = 3.0f;
  float timeElapsed = 0;
  bool _blockCreateAllow = false;
  double lastRestTime_ = std::numeric_limits<double>::lowest();
  engine::SubscriptionId stateSubscription_ = 0;
};

}  // namespace game
