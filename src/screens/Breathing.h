// A gentle, endless swell of an element's scale while it is shown, so a screen that waits for
// the player (the start button) does not stand still. Back at its own scale when hidden.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace game {

class Breathing : public engine::Component {
 public:
  // Designer-set.
  float scale = 1.06f;   // the largest scale, relative to the element's own
  float seconds = 0.6f;  // one swell out (and as long back)

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Vec3 rest_{1, 1, 1};
  engine::TweenPtr swell_;
};

}  // namespace game
