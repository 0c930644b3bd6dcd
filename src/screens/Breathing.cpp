// Breathing: a yoyo scale tween that runs while the element is active.
#include "screens/Breathing.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"

namespace game {

void Breathing::Awake() {
  rest_ = transform().localScale();
}

void Breathing::OnEnable() {
  transform().SetLocalScale(rest_);
  swell_ = engine::Tweens::Scale(transform(), rest_ * scale, seconds)
               ->SetLoops(-1, engine::LoopType::Yoyo)
               ->SetEase(engine::Ease::InOutSine);
}

void Breathing::OnDisable() {
  if (swell_) swell_->Kill();
  swell_.reset();
  transform().SetLocalScale(rest_);
}

}  // namespace game
