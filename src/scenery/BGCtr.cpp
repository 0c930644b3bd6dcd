/*
 * Drives the backdrop from two events, the change of game state and the landing of the player.
 * Prepare lays out the clouds and starts watching the stack count, whose milestones call the star
 * layout, the sky slides and the removals. Clouds and stars are each a queue in order of height:
 * the lowest is held apart, the rest wait in the pool, and one that is moved up joins the back.
 * The last placed position is carried from the layout into the recycling, so the next height
 * always builds on the highest object.
 */
#include "scenery/BGCtr.h"

#include <algorithm>
#include <iterator>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "play/BlockManager.h"
#include "play/PlayerController.h"
#include "scenery/AirObjBase.h"
#include "scenery/CloudCtr.h"
#include "scenery/SoundManager.h"
#include "scenery/StarCtr.h"

namespace game {
namespace {

engine::ClassLevel<engine::Event<engine::Color>> g_airColorChange;
engine::ClassLevel<engine::Random> g_sceneryRandom;
// Mixed into the application's seed, so the scenery's numbers differ from the play's.
constexpr std::uint64_t kScenerySeedMix = 0x9e3779b97f4a7c15ull;

// Stack counts of the climb's milestones; from kStackWatchEnd on the stack is no longer watched.
constexpr int kSkySlideStack = 10;
constexpr int kGrassGoneStack = 20;
// The stars are laid out ten stacks before the field switches to them, while landings still
// recycle clouds.
constexpr int kStarLayoutStack = 60;
constexpr int kStarFieldStack = 70;
constexpr int kCloudsGoneStack = 120;
constexpr int kSpaceStack = 200;
// Must stay above kSpaceStack, or the watch would end before the last milestone is acted on.
constexpr int kStackWatchEnd = 210;

constexpr float kFieldScrollSeconds = 0.3f;
constexpr float kSkySlideSeconds = 0.8f;
constexpr float kFirstFlierSeconds = 13;
constexpr float kFlierEverySeconds = 16;
// Fliers that rise go this far above their spawn point.
constexpr float kRiseHeight = 30;

constexpr int kCloudCount = 6;
constexpr float kCloudXMin = 1.3f, kCloudXMax = 1.7f;
constexpr float kCloudGapMin = 1.8f, kCloudGapMax = 3.2f;
constexpr float kCloudDelayStep = 2.0f;
// A cloud this far below the top of the tower is off the screen and is moved up.
constexpr float kCloudRecycleDepth = 6.0f;

constexpr int kStarCount = 11;
constexpr float kStarXLimit = 2.7f;
constexpr float kStarAboveClouds = 1.0f;
constexpr float kStarGapMin = 0.8f, kStarGapMax = 1.6f;
constexpr float kStarDelayStep = 0.7f;
constexpr float kStarRecycleDepth = 5.0f;

// Cyan, pink, yellow; and the left, middle and right bands of the star field.
const engine::Color kStarTints[] = {
    {80 / 255.0f, 1, 1, 1}, {1, 160 / 255.0f, 1, 1}, {1, 1, 80 / 255.0f, 1}};
constexpr BGCtr::StarArea kStarAreas[] = {{-2.7f, -1}, {-1, 1}, {1, 2.7f}};

// Pops references until one still leads to an object, dropping those whose object is gone; null
// means the pool ran out.
template <class T>
T* TakeFront(std::deque<engine::Ref<T>>& pool) {
  while (!pool.empty()) {
    T* front = pool.front().get();
    pool.pop_front();
    if (front) return front;
  }
  return nullptr;
}

}  // namespace

engine::Event<engine::Color>& BGCtr::AirColorChange() {
  return *g_airColorChange;
}

engine::Random& BGCtr::SceneryRandom() {
  return *g_sceneryRandom;
}

void BGCtr::Awake() {
  SceneryRandom().Seed(app().random().SeedValue() ^ kScenerySeedMix);
}

void BGCtr::OnEnable() {
  // Both handlers capture `this`, so the ids are kept for OnDisable to take them off again.
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
  landSubscription_ = PlayerController::PlayerLandBlockCall().Subscribe([this] { PC_LandBlock(); });
}

void BGCtr::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  PlayerController::PlayerLandBlockCall().Unsubscribe(landSubscription_);
}

void BGCtr::OnGameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Prepare) {
    CloudInitLayout();
    PlayerController::PlayerStackProperty()
        .TakeWhile([](int stack) { return stack < kStackWatchEnd; })
        .Subscribe([this](int stack) { StackDirection(stack); })
        .AddTo(gameObject());
  } else if (newState == GameState::Playing && GameManager::GameCount() == 0) {
    // Only on the first start: a continue returns to Playing with the timer still running.
    StartRoutine(AirObjTimer());
  }
}

// Fliers are due 13, 29, 45 and so on seconds after the start; the loop has no exit of its own.
engine::Routine BGCtr::AirObjTimer() {
  co_await engine::WaitSeconds{kFirstFlierSeconds};
  for (;;) {
    AirObjShow();
    co_await engine::WaitSeconds{kFlierEverySeconds};
  }
}

void BGCtr::StackDirection(int stackNum) {
  engine::SpriteRenderer* sky = _backGroudAir.get();
  // Colours only the sliding panel, so it is called before BGSlide, which passes the colour on to
  // the camera. An entry beyond the list leaves the panel as it was, and the slide still runs.
  auto skyColour = [&](size_t entry) {
    if (sky && entry < _bgAirColor.size()) sky->color = _bgAirColor[entry];
  };
  // Each case matches one exact count, so the stack has to pass through every milestone: a jump
  // from 9 to 11 would miss the slide at 10.
  switch (stackNum) {
    case kSkySlideStack:
      BGSlide();
      break;
    case kGrassGoneStack:
      if (engine::GameObject* grass = _backGroundGrass.get()) app().Destroy(*grass);
      break;
    case kStarLayoutStack:
      StarInitLayout();
      break;
    case kStarFieldStack:
      // From here landings recycle stars instead of clouds, and AirObjShow draws from up to five
      // kinds of flier instead of three.
      _currentFieldState = FieldState::Star;
      skyColour(2);
      BGSlide();
      break;
    case kCloudsGoneStack:
      // The held lowest cloud stays; it is long off the screen.
      for (const auto& cloud : _cloudPool) {
        if (CloudCtr* c = cloud.get()) c->DestroyCloud();
      }
      // Landings stopped using this pool when the field turned to stars, so emptying it does not
      // disturb the recycling.
      _cloudPool.clear();
      break;
    case kSpaceStack:
      skyColour(3);
      BGSlide();
      break;
    default:
      break;
  }
}

void BGCtr::CloudInitLayout() {
  engine::GameObject* field = _fieldTf.get();
  if (!field || !_cloudCtr) return;
  // The template's own position decides where the first cloud goes and the height from which the
  // others are stacked.
  const engine::Vec3 first = _cloudCtr.Preview(app()).transform().localPosition();
  _lastCloudPos = first;
  for (int i = 1; i <= kCloudCount; ++i) {
    CloudCtr& cloud = app().Instantiate(_cloudCtr, field);
    // Odd clouds go to the right and even ones to the left: for i = 2 the bounds of x become -1.3
    // and -1.7.
    const float side = i % 2 == 1 ? 1.0f : -1.0f;
    const float x = SceneryRandom().Range(side * kCloudXMin, side * kCloudXMax);
    // Both numbers are drawn for the first cloud too, although it takes the template's place;
    // skipping them would shift every later draw from the shared generator.
    const float dy = SceneryRandom().Range(kCloudGapMin, kCloudGapMax);
    cloud.transform().SetLocalPosition(i == 1 ? engine::Vec3{first.x, first.y, 0}
                                              : engine::Vec3{x, _lastCloudPos.y + dy, 0});
    // Each height builds on the one before, 1.8 to 3.2 higher, which makes the order of creation
    // the order of height that the pool relies on.
    _lastCloudPos = cloud.transform().localPosition();
    _cloudPool.emplace_back(&cloud);
    // The delays run 2, 4, 6 and so on up to 12 seconds.
    cloud.Init(i * kCloudDelayStep);
  }
  // The first cloud made is the lowest, so it is held as the next to move up and five stay in the
  // pool.
  _oldCloudCtr = TakeFront(_cloudPool);
}

void BGCtr::StarInitLayout() {
  engine::GameObject* field = _fieldTf.get();
  if (!field || !_starCtr) return;
  _starColor.assign(std::begin(kStarTints), std::end(kStarTints));
  _starAreaArr.assign(std::begin(kStarAreas), std::end(kStarAreas));
  // The stars continue above the highest cloud: the base is 1 above it, and the first star lands
  // another 0.8 to 1.6 higher.
  _lastStarPos = {SceneryRandom().Range(-kStarXLimit, kStarXLimit),
                  _lastCloudPos.y + kStarAboveClouds, 0};
  for (int b = 1; b <= kStarCount; ++b) {
    StarCtr& star = app().Instantiate(_starCtr, field);
    if (engine::SpriteRenderer* image = star.StarImage.get()) image->color = StarTint();
    const StarArea area = NextStarArea();
    const float x = SceneryRandom().Range(area.min, area.max);
    const float dy = SceneryRandom().Range(kStarGapMin, kStarGapMax);
    star.transform().SetLocalPosition({x, _lastStarPos.y + dy, 0});
    _lastStarPos = star.transform().localPosition();
    _starPool.emplace_back(&star);
    star.Init(b * kStarDelayStep);
  }
  _oldStarCtr = TakeFront(_starPool);
}

// Needs the tints that StarInitLayout fills in, since an empty list would leave no valid index.
engine::Color BGCtr::StarTint() {
  return _starColor[SceneryRandom().Range(0, static_cast<int>(_starColor.size()))];
}

// With `before` at 1, draws of 1 then 2 give 2, and draws of 1 then 1 give 1. A uniform draw
// therefore repeats a band with a chance of 1/9 and picks each other band with 4/9.
int BGCtr::ChooseStarArea(int before, const std::function<int()>& draw) {
  const int first = draw();
  return first == before ? draw() : first;
}

const BGCtr::StarArea& BGCtr::NextStarArea() {
  // The remembered index starts at 0, so the left band is the less likely one for the very first
  // star as well.
  _areaBeforeIndex = ChooseStarArea(_areaBeforeIndex, [this] {
    return SceneryRandom().Range(0, static_cast<int>(_starAreaArr.size()));
  });
  return _starAreaArr[_areaBeforeIndex];
}

void BGCtr::PC_LandBlock() {
  engine::GameObject* field = _fieldTf.get();
  const BlockManager* blocks = BlockManager::Instance();
  if (!field || !blocks) return;
  // The move is relative: it lowers the field by one block's height from where it stands, not to a
  // fixed y.
  engine::Tweens::LocalMoveY(field->transform(), -blocks->BlockHeight(), kFieldScrollSeconds)
      ->SetRelative(true)
      ->SetEase(engine::Ease::OutExpo);
  const float top = blocks->BlockTotalHeight();

  if (_currentFieldState == FieldState::Cloud) {
    CloudCtr* old = _oldCloudCtr.get();
    // Compares world heights, since the cloud's local y does not change as the field scrolls. With
    // `top` at 4, a cloud at -1.5 stays (5.5) and one at -2.5 moves up (6.5).
    if (!old || top - old->transform().position().y < kCloudRecycleDepth) return;
    // This height is local to the field, so it stays valid however far the field has scrolled.
    _lastCloudPos.y += SceneryRandom().Range(kCloudGapMin, kCloudGapMax);
    old->transform().SetLocalPosition({old->transform().localPosition().x, _lastCloudPos.y, 0});
    // Put back before the next is taken, so that a last remaining cloud is held again instead of
    // leaving nothing to recycle.
    _cloudPool.emplace_back(old);
    _oldCloudCtr = TakeFront(_cloudPool);
  } else {
    StarCtr* old = _oldStarCtr.get();
    if (!old || top - old->transform().position().y < kStarRecycleDepth) return;
    _lastStarPos.y += SceneryRandom().Range(kStarGapMin, kStarGapMax);
    // Unlike a cloud, which keeps its x, a star that moves up gets a new band, x and tint.
    const StarArea area = NextStarArea();
    _lastStarPos.x = SceneryRandom().Range(area.min, area.max);
    old->transform().SetLocalPosition(_lastStarPos);
    if (engine::SpriteRenderer* image = old->StarImage.get()) image->color = StarTint();
    _starPool.emplace_back(old);
    _oldStarCtr = TakeFront(_starPool);
  }
}

// Slides the sky panel to local y 0, gives its colour to the camera's background and puts the
// panel back, ready for the next slide.
void BGCtr::BGSlide() {
  engine::SpriteRenderer* sky = _backGroudAir.get();
  if (!sky) return;
  PlayEffect(&SoundManager::bgSlide);
  engine::Transform& panel = sky->transform();
  const engine::Vec3 rest = panel.localPosition();
  engine::Tweens::LocalMoveY(panel, 0, kSkySlideSeconds)->OnComplete([this, &panel, rest] {
    engine::SpriteRenderer* covering = _backGroudAir.get();
    // `panel` belongs to this renderer, so it may be touched only after the check that the
    // renderer is still there.
    if (!covering) return;
    if (engine::Camera* camera = engine::Camera::Main(app())) {
      // The background takes the colour before the panel leaves; otherwise the old sky would show
      // again once the panel is back at rest.
      camera->backgroundColor = covering->color;
    }
    panel.SetLocalPosition(rest);
  });
}

void BGCtr::AirObjShow() {
  engine::GameObject* field = _fieldTf.get();
  // The order of _airObjList matters: only its first three templates can appear among the clouds,
  // and only its first five among the stars.
  const int kinds = _currentFieldState == FieldState::Cloud ? 3 : 5;
  const int available = std::min(kinds, static_cast<int>(_airObjList.size()));
  if (!field || available == 0) return;
  const auto& tmpl = _airObjList[SceneryRandom().Range(0, available)];
  AirObjBase& flier = app().Instantiate(tmpl, field);
  flier.Init();
  engine::Transform& tf = flier.transform();
  // Draws from the first two points of a list at most; further entries are never used.
  auto pick = [&](const std::vector<engine::Ref<engine::GameObject>>& points) {
    const int count = std::min(2, static_cast<int>(points.size()));
    return count == 0 ? nullptr : points[SceneryRandom().Range(0, count)].get();
  };
  // A flier that starts on the left, or at x 0, is mirrored to face its flight to the other side.
  auto mirrorIfLeft = [&](const engine::Transform& point) {
    if (point.position().x <= 0) tf.SetLocalScale({-1, 1, 1});
  };
  switch (flier.moveType) {
    case AirObjBase::MoveType::Horizon:
      if (engine::GameObject* point = pick(_spownPointsTop)) {
        tf.SetPosition(point->transform().position());
        mirrorIfLeft(point->transform());
        // The target is the same distance on the other side: a point at local x -4 gives a flight
        // to 4.
        flier.MoveX(-point->transform().localPosition().x);
      }
      break;
    case AirObjBase::MoveType::Vertical:
      if (engine::GameObject* point = pick(_spownPointsUnder)) {
        tf.SetPosition(point->transform().position());
        // The local y is read after the flier is placed, so the rise counts from the spawn point
        // in the field's own space.
        flier.MoveY(tf.localPosition().y + kRiseHeight);
      }
      break;
    case AirObjBase::MoveType::Diagonal:
      if (engine::GameObject* point = pick(_spownPointsUnder)) {
        tf.SetPosition(point->transform().position());
        mirrorIfLeft(point->transform());
        const engine::Vec3 local = point->transform().localPosition();
        flier.Move({-local.x, tf.localPosition().y + kRiseHeight, local.z});
      }
      break;
  }
}

std::vector<CloudCtr*> BGCtr::Clouds() const {
  std::vector<CloudCtr*> out;
  // The held cloud is not in the pool and has to be added by itself; after the pool is cleared it
  // is the only one that can be listed.
  if (CloudCtr* held = _oldCloudCtr.get()) out.push_back(held);
  for (const auto& cloud : _cloudPool) {
    if (CloudCtr* c = cloud.get()) out.push_back(c);
  }
  return out;
}

std::vector<StarCtr*> BGCtr::Stars() const {
  std::vector<StarCtr*> out;
  // Empty until the star layout has run.
  if (StarCtr* held = _oldStarCtr.get()) out.push_back(held);
  for (const auto& star : _starPool) {
    if (StarCtr* s = star.get()) out.push_back(s);
  }
  return out;
}

}  // namespace game
