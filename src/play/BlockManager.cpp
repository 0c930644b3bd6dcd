#include "play/BlockManager.h"

#include <algorithm>
#include <cmath>

#include "collection/CharacterManager.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "play/BlockMovement.h"
#include "play/CameraController.h"
#include "play/CharaCtr.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"
#include "scenery/BGCtr.h"
#include "scenery/EffectManager.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

constexpr engine::Vec3 kCoinLocalPosition{0, 0.5f, 20};
constexpr engine::Vec3 kMarkerStart{0, -30, 0};
constexpr engine::Vec3 kClearedBlockPosition{0, -20, 0};
constexpr engine::Vec3 kParkedMarkerPosition{0, -20, 0};
// From this combo on, a perfect landing pays 3 points (bonus 2) and 3 coins.
constexpr int kLongCombo = 8;

// Points, bonus shown and coins for a landing with combo `justCount` (0 = plain).
struct Payout {
  int points;
  int bonus;  // 0 = no pop-up
  int coins;
};

Payout PayoutFor(int justCount) {
  if (justCount < 1) return {1, 0, 1};
  if (justCount < kLongCombo) return {2, 1, 2};
  return {3, 2, 3};
}

}  // namespace

void BlockManager::Awake() {
  ClaimInstance(this);
}

void BlockManager::OnDestroy() {
  ReleaseInstance(this);
}

void BlockManager::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
}

void BlockManager::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
}

void BlockManager::Start() {
  ApplyBlockSkin();
  blockHeight = blockPrefab.Preview(app()).GetComponent<BlockProperties>()->getHeight();
  if (const LevelManager* levels = LevelManager::Instance(); levels && levels->levelData) {
    timeOut = levels->levelData->firstInterval;
  }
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
  if (skins.empty()) return;
  const engine::SpritePtr skin = skins[catalogue->WornIndex(ItemCategory::Block)].img;
  auto wear = [skin](engine::GameObject& root) {
    if (auto* sprite = root.GetComponentInChildren<engine::SpriteRenderer>()) sprite->sprite = skin;
  };
  blockPrefab.Modify(wear);
  effectBlockBase.Modify(wear);
  if (BlockProperties* first = firstBlock.get()) wear(first->gameObject());
}

void BlockManager::Update() {
  if (rebaseBlocks > 0 &&
      PlayerController::PlayerStackProperty().Value() - baseBlocks_ >= rebaseBlocks &&
      WorldIsSettled()) {
    ShiftWorld(rebaseBlocks);
  }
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

  LevelManager& levels = *LevelManager::Instance();
  const SpeedPattern& speed = levels.levelData->speedPatterns[levels.GetPatternkey()];
  mover.speed = random.Range(speed.min, speed.max);

  const float distance = FairStartDistance(block, std::fabs(x), mover.speed);
  lastRestTime_ = app().time().time() + distance / mover.speed;
  // The transform follows the body.
  block.GetRb()->SetPosition({std::copysign(distance, x), BlockTotalHeight()});

  if (random.Range(0.0f, 10.0f) >= coinThreshold && blockOnCoin) {
    engine::GameObject& coin = app().Instantiate(blockOnCoin, &block.gameObject());
    coin.transform().SetLocalPosition(kCoinLocalPosition);
  }

  _blockCreateNum += 1;
  block.CharaOn = false;
  mover.SetShouldMove(true);
  MovingBlockList.emplace_back(&block);
}

float BlockManager::ReachDistance(const BlockProperties& block) const {
  float reach = block.getWidth() / 2;
  const PlayerController* player = app().FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  if (const auto* box =
          chara ? chara->gameObject().GetComponent<engine::BoxCollider2D>() : nullptr) {
    reach += box->size().x / 2;
  }
  return reach;
}

// A block that would reach the character sooner than minArrivalGap after the previous block
// comes to rest (where a perfect landing on it ends) starts farther out, off screen, at its drawn
// speed: a jump started at that landing then always clears it.
float BlockManager::FairStartDistance(const BlockProperties& block, float distance,
                                      float speed) const {
  const LevelData& level = *LevelManager::Required().levelData;
  if (!(level.minArrivalGap > 0) || !(speed > 0)) return distance;
  const double arrival = app().time().time() + (distance - ReachDistance(block)) / speed;
  const double earliest = lastRestTime_ + level.minArrivalGap;
  if (arrival >= earliest) return distance;
  return distance + static_cast<float>((earliest - arrival) * speed);
}

void BlockManager::OnGameStateChanged(GameState newState, GameState oldState) {
  switch (newState) {
    case GameState::Playing:
      if (oldState == GameState::Prepare) {
        _blockCreateAllow = true;
      } else if (oldState == GameState::Continue) {
        engine::Tweens::DelayedCall(
            gameObject(), continueSpawnDelay, [this] { _blockCreateAllow = true; },
            /*ignoreTimeScale=*/true);
      }
      break;
    case GameState::Continue:
      _blockCreateNum = PlayerController::PlayerStackProperty().Value();
      ClearMovingBlocks();
      CentreTopBlockAfterAFall();
      lastRestTime_ = std::numeric_limits<double>::lowest();  // nothing slides any more
      break;
    case GameState::GameOver:
      _blockCreateAllow = false;
      break;
    default:
      break;
  }
}

void BlockManager::LandBlockCheck(BlockProperties& landBlock) {
  if (landBlock.CharaOn) return;
  landBlock.CharaOn = true;
  BlockProperties* below = oldBlockProperties.get();
  const float ox = below ? below->GetRb()->position().x : 0;
  const engine::Vec2 landed = landBlock.GetRb()->position();
  if (std::fabs(ox - landed.x) <= blockSnapRange) {
    justCount += 1;
    landBlock.GetRb()->SetPosition({ox, landed.y});
    if (justCount == 1) {
      if (below) PlaceMarker(0, *below, 0);
      PlaceMarker(1, landBlock, 1);
    } else {
      PlaceMarker(justCount % kMarkerCount, landBlock, justCount);
    }
    CoinGetCheck(landBlock);
    ScoreCheck();
    OnPerfectEffectAction(landBlock);
  } else {
    justCount = 0;
    CoinGetCheck(landBlock);
    ScoreCheck();
    ParkMarkers();
  }
  // The block below stays where it stands, out of the simulation, until it is reused.
  if (below) {
    below->GetRb()->SetSimulated(false);
    BlockPool.push_back(oldBlockProperties);
  }
  if (!MovingBlockList.empty()) MovingBlockList.pop_front();
  oldBlockProperties = &landBlock;
}

void BlockManager::PlaceMarker(int index, const BlockProperties& on, int justNum) {
  BlockEffect* marker = BlockEffectList[index].get();
  if (!marker) return;
  const engine::Vec2 p = on.GetRb()->position();
  marker->transform().SetPosition({p.x, p.y, 0});
  marker->JustNum = justNum;
}

void BlockManager::ParkMarkers() {
  for (auto& ref : BlockEffectList) {
    if (BlockEffect* marker = ref.get()) {
      marker->JustNum = 0;
      marker->transform().SetPosition(kParkedMarkerPosition);
    }
  }
}

void BlockManager::CoinGetCheck(BlockProperties& landBlock) {
  if (!CoinFlg) return;
  if (CoinManager* coins = CoinManager::Instance()) coins->AddCoins(PayoutFor(justCount).coins);
  if (EffectManager* effects = EffectManager::Instance()) {
    effects->CoinGetEffect({0, landBlock.transform().position().y + blockHeight * 0.5f, 20});
  }
  CoinFlg = false;
}

void BlockManager::ScoreCheck() {
  const Payout pay = PayoutFor(justCount);
  if (pay.bonus > 0) {
    if (EffectManager* effects = EffectManager::Instance()) effects->JustEffectScore(pay.bonus);
  }
  if (ScoreManager* score = ScoreManager::Instance()) score->AddScore(pay.points);
}

void BlockManager::OnPerfectEffectAction(BlockProperties& landBlock) {
  if (EffectManager* effects = EffectManager::Instance()) {
    effects->BlockJustFx(landBlock.transform(), landBlock.getHeight(), justCount);
  }
  // Highest combo number first; equal numbers keep list order.
  std::vector<BlockEffect*> markers;
  for (auto& ref : BlockEffectList) {
    if (ref) markers.push_back(ref.get());
  }
  std::stable_sort(markers.begin(), markers.end(), [](const BlockEffect* a, const BlockEffect* b) {
    return a->JustNum > b->JustNum;
  });
  for (BlockEffect* marker : markers) marker->JustEffect();

  if (SoundManager* sounds = SoundManager::Instance(); sounds && !sounds->justBlock.empty()) {
    const int entry = std::min<int>(justCount, static_cast<int>(sounds->justBlock.size())) - 1;
    sounds->PlaySound(sounds->justBlock[entry], false, true, 1.0f);
  }
}

// The camera's lift tween holds absolute heights from its start: the world waits for it to end.
bool BlockManager::WorldIsSettled() const {
  const CameraController* lift = app().FindComponent<CameraController>();
  return !lift || !lift->IsLifting();
}

// Moves every object of the tower's world down by whole block heights: the camera (with the
// background and effects it carries), the drop rig and the character, every block
// (coins ride on them), the markers and the ground. What the player sees and every distance stay
// the same; bodies are placed with their transforms so the next physics step starts from there.
void BlockManager::ShiftWorld(int blocks) {
  const float dy = -blockHeight * static_cast<float>(blocks);
  std::vector<engine::Transform*> roots;
  auto add = [&roots](engine::GameObject* object) {
    if (!object) return;
    engine::Transform* root = &object->transform();
    while (root->parent()) root = root->parent();
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  };
  if (engine::Camera* camera = engine::Camera::Main(app())) add(&camera->gameObject());
  // The player's own object stays at the origin: moving it would leave the character's local
  // height growing with the tower. Its parts (drop rig, character) move instead.
  if (PlayerController* player = app().FindComponent<PlayerController>()) {
    for (const auto& part : player->gameObject().children()) {
      const engine::Vec3 p = part->transform().position();
      part->transform().SetPosition({p.x, p.y + dy, p.z});
    }
  }
  auto addBlock = [&add](const engine::Ref<BlockProperties>& ref) {
    if (BlockProperties* b = ref.get()) add(&b->gameObject());
  };
  addBlock(firstBlock);
  addBlock(oldBlockProperties);
  for (const auto& ref : BlockPool) addBlock(ref);
  for (const auto& ref : MovingBlockList) addBlock(ref);
  for (const auto& ref : BlockEffectList) {
    if (BlockEffect* marker = ref.get()) add(&marker->gameObject());
  }
  if (const BGCtr* background = app().FindComponent<BGCtr>()) {
    add(background->_backGroundGrass.get());  // the ground, until it is cleared away
  }
  for (engine::Transform* root : roots) {
    const engine::Vec3 p = root->position();
    root->SetPosition({p.x, p.y + dy, p.z});
  }
  for (engine::Rigidbody2D* body : app().FindComponents<engine::Rigidbody2D>()) {
    body->SetPosition(body->transform().position().xy());
  }
  baseBlocks_ += blocks;
}

// The character slipped off the edge of the top block, which may stand too far aside to hold
// it: the block goes back under the centre line, so the continue's drop lands on it.
void BlockManager::CentreTopBlockAfterAFall() {
  const PlayerController* player = app().FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  BlockProperties* top = oldBlockProperties.get();
  if (!chara || !chara->HasFallen() || !top) return;
  const engine::Vec3 p = top->transform().position();
  top->transform().SetPosition({0, p.y, p.z});
  top->GetRb()->SetPosition({0, p.y});
}

void BlockManager::ClearMovingBlocks() {
  for (auto& ref : MovingBlockList) {
    BlockProperties* block = ref.get();
    if (!block) continue;
    block->GetRb()->SetPosition(kClearedBlockPosition.xy());
    block->GetRb()->SetSimulated(false);
    BlockPool.push_back(ref);
  }
  MovingBlockList.clear();
}

}  // namespace game
