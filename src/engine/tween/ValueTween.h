// A tween of one value (float, Vec3 or Color) read and written through a getter and a setter.
// The start value is read when the tween starts; the end value is either fixed or, when
// relative, an offset from that start. Rotations can take the short way round on each axis.
#pragma once

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace tween_values {

inline float Add(float a, float b) {
  return a + b;
}
inline Vec3 Add(Vec3 a, Vec3 b) {
  return a + b;
}
inline Color Add(Color a, Color b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline float Sub(float a, float b) {
  return a - b;
}
inline Vec3 Sub(Vec3 a, Vec3 b) {
  return a - b;
}
inline Color Sub(Color a, Color b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline float Mul(float a, float s) {
  return a * s;
}
inline Vec3 Mul(Vec3 a, float s) {
  return a * s;
}
inline Color Mul(Color a, float s) {
  return {a.r * s, a.g * s, a.b * s, a.a * s};
}

// Interpolates without clamping (Back eases overshoot); exactly `b` at f = 1.
template <class T>
T Mix(T a, T b, float f) {
  return f == 1 ? b : Add(a, Mul(Sub(b, a), f));
}

// The turn from `from` to `to` in degrees, in -180..180.
inline float ShortestTurn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace tween_values

template <class T>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  ValueTween(Getter get, Setter set, T to, float duration);

  // Euler angles: reach a fixed end value the short way round on each axis.
  void SetShortestAngles(bool shortest) { shortestAngles_ = shortest; }
  // The object the setter writes to; the tween dies with it.
  void WritesTo(GameObject& object) { SetTarget(object); }

 protected:
  void Capture() override;
  void Show(float position, int loop, bool fireCallbacks) override;
  void Rewind() override;
  void ReleaseCallbacks() override;

 private:
  Getter get_;
  Setter set_;
  T to_;
  T start_{};
  T end_{};
  bool shortestAngles_ = false;
};

template <class T>
ValueTween<T>::ValueTween(Getter get, Setter set, T to, float duration)
    : Tween(duration), get_(std::move(get)), set_(std::move(set)), to_(to) {}

template <class T>
void ValueTween<T>::Capture() {
  using namespace tween_values;
  start_ = get_ ? get_() : T{};
  end_ = relative() ? Add(start_, to_) : to_;
  if constexpr (std::is_same_v<T, Vec3>) {
    // Start from the angle equal to the current one that lies nearest the end, so the end
    // value is written exactly as given.
    if (shortestAngles_ && !relative()) {
      start_ = {end_.x - ShortestTurn(start_.x, end_.x), end_.y - ShortestTurn(start_.y, end_.y),
                end_.z - ShortestTurn(start_.z, end_.z)};
    }
  }
}

template <class T>
void ValueTween<T>::Show(float position, int loop, bool) {
  using namespace tween_values;
  if (!set_) return;
  const float f = Duration() > 0 ? position / Duration() : 1.0f;
  if (loopType() == LoopType::Incremental && loop > 0) {
    const T step = Mul(Sub(end_, start_), static_cast<float>(loop));
    set_(Mix(Add(start_, step), Add(end_, step), f));
  } else {
    set_(Mix(start_, end_, f));
  }
}

template <class T>
void ValueTween<T>::Rewind() {
  if (set_) set_(start_);
}

template <class T>
void ValueTween<T>::ReleaseCallbacks() {
  Tween::ReleaseCallbacks();
  get_ = nullptr;
  set_ = nullptr;
}

}  // namespace engine
