// Base of the things that fly across the sky behind the tower (planes, balloons, birds, comets).
// BGCtr copies a flier, calls Init, places it at a spawn point and starts its one flight with
// MoveX, MoveY or Move, chosen by moveType; the flier destroys itself when the flight ends.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace game {

class AirObjBase : public engine::Component {
 public:
  // Horizon flies sideways from a top spawn point, Vertical and Diagonal rise from a low one.
  enum class MoveType { Horizon = 0, Vertical = 1, Diagonal = 2 };

  // Prepares the flier's look before it is placed.
  virtual void Init() = 0;
  // Flights to an absolute local x, local y or local position over `speed` seconds.
  virtual void MoveX(float x) = 0;
  virtual void MoveY(float y) = 0;
  virtual void Move(engine::Vec3 position) = 0;

  // Designer-set.
  MoveType moveType = MoveType::Horizon;
  float speed = 10;  // seconds of the whole flight

 protected:
  void OnDestroy() override;
  // Keeps `tween` as the flight and destroys the flier when it completes.
  void Fly(engine::TweenPtr tween);

  // The flight under way; killed with the flier.
  engine::TweenPtr _tween;
};

}  // namespace game
