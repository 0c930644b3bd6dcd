// The background of the climb, which tells the player how high the tower is: a field of clouds
// and later of stars that scrolls down with every landing, the sky colour that slides in at
// stack milestones, the grass at the foot that goes, and fliers that cross the sky now and then.
// Clouds and stars are pooled: six clouds and eleven stars are made once and moved up when they
// have scrolled below the screen; only the fliers are made and destroyed.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Template.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class AirObjBase;
class CloudCtr;
class StarCtr;

class BGCtr : public engine::Component {
 public:
  enum class FieldState { Cloud = 0, Star = 1 };
  // A range of local x in which a star may be placed.
  struct StarArea {
    float min = 0;
    float max = 0;
  };

  // A new frame colour for the sky frames (ShowSpaceCtr). Class-level.
  static engine::Event<engine::Color>& AirColorChange();
  // The scenery's own generator, seeded from the application's when the background wakes: the
  // scenery never draws from the play's stream, so a seed gives the same blocks with or without
  // it. Class-level.
  static engine::Random& SceneryRandom();

  // Handler of PlayerController::PlayerLandBlockCall: scrolls the field and recycles at most
  // one cloud or star that has dropped far enough below the top of the tower.
  void PC_LandBlock();

  // A band index 0..2 from `draw` (uniform 0..2): when the first draw repeats `before`, a
  // second draw is kept whatever it is.
  static int ChooseStarArea(int before, const std::function<int()>& draw);

  // Read by the state dump and the tests.
  FieldState CurrentFieldState() const { return _currentFieldState; }
  // Every laid-out cloud or star that is still there: the held lowest one first, then the pool.
  std::vector<CloudCtr*> Clouds() const;
  std::vector<StarCtr*> Stars() const;

  // Designer-set.
  engine::Ref<engine::GameObject> _fieldTf;
  std::vector<engine::Ref<engine::GameObject>> _spownPointsTop;
  std::vector<engine::Ref<engine::GameObject>> _spownPointsUnder;
  engine::TemplateOf<CloudCtr> _cloudCtr;
  engine::TemplateOf<StarCtr> _starCtr;
  engine::Ref<engine::GameObject> _backGroundGrass;
  engine::Ref<engine::SpriteRenderer> _backGroudAir;
  std::vector<engine::TemplateOf<AirObjBase>> _airObjList;
  std::vector<engine::Color> _bgAirColor;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void StackDirection(int stackNum);
  void CloudInitLayout();
  void StarInitLayout();
  void BGSlide();
  void AirObjShow();
  engine::Routine AirObjTimer();
  engine::Color StarTint();
  // The band of the next star; remembered for the draw after it.
  const StarArea& NextStarArea();

  FieldState _currentFieldState = FieldState::Cloud;
  std::deque<engine::Ref<CloudCtr>> _cloudPool;
  engine::Ref<CloudCtr> _oldCloudCtr;
  engine::Vec3 _lastCloudPos;
  std::deque<engine::Ref<StarCtr>> _starPool;
  engine::Ref<StarCtr> _oldStarCtr;
  engine::Vec3 _lastStarPos;
  std::vector<engine::Color> _starColor;
  std::vector<StarArea> _starAreaArr;
  int _areaBeforeIndex = 0;

  engine::SubscriptionId stateSubscription_ = 0;
  engine::SubscriptionId landSubscription_ = 0;
};

}  // namespace game
