// Easing curves: map the linear progress of a tween (0..1) to the progress of its value.
// Every curve is exactly 0 at t = 0 and exactly 1 at t = 1; Back curves overshoot in between.
#pragma once

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InExpo,
  OutExpo,
  InOutExpo,
  OutBack,
  InBack,
  OutBounce,
  OutSine,
  InOutSine,
};

// The ease of every value tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for linear progress `t`; t is clamped to 0..1.
float Evaluate(Ease ease, float t);

}  // namespace engine
