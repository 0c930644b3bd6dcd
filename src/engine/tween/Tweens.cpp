// The tween shortcuts: value tweens bound to transform properties or to a getter and setter.
#include "engine/tween/Tweens.h"

#include <memory>
#include <utility>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/ValueTween.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::Tweens {
namespace {

// Builds ready-to-play tweens and hands them to the application's TweenManager. The transform
// shortcuts go through Axis or Whole, which wrap a getter and setter pair of Transform in lambdas,
// and from there, like Float, Vector and Colour, through Start, which creates the value tween,
// binds it to its object and registers it. NewSequence and DelayedCall register their own kinds of
// tween directly.
template <class T>
TweenPtr Start(GameObject& target, std::function<T()> get, std::function<void(T)> set, T to,
               float duration, bool shortestAngles = false) {
  auto tween = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), to, duration);
  tween->WritesTo(target);
  tween->SetShortestAngles(shortestAngles);
  // Registered before the caller chains its settings, which works because Add only stores the
  // tween. If it is later put into a sequence, the manager drops it after its next update.
  target.app().tweens().Add(tween);
  return tween;
}

// One axis of a Vec3 property; the other two are read back when the value is written, so
// tweens of different axes can run together.
template <class Get, class Set>
TweenPtr Axis(Transform& tf, int axis, float to, float duration, Get get, Set set) {
  // The lambdas keep a plain pointer, so the transform must still exist whenever they are called.
  Transform* t = &tf;
  // Returns a reference, so one lambda serves both to read the component and to replace it.
  auto component = [axis](Vec3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  return Start<float>(
      tf.gameObject(),
      [t, get, component] {
        Vec3 v = (t->*get)();
        return component(v);
      },
      [t, get, set, component](float value) {
        // With the property at (1, 2, 3), writing 5 on axis 1 sets (1, 5, 3).
        Vec3 v = (t->*get)();
        component(v) = value;
        (t->*set)(v);
      },
      to, duration);
}

template <class Get, class Set>
TweenPtr Whole(Transform& tf, Vec3 to, float duration, Get get, Set set,
               bool shortestAngles = false) {
  // Each write replaces all three components, so when an axis tween of the same property runs at
  // the same time, whichever writes last in a frame wins.
  Transform* t = &tf;
  return Start<Vec3>(
      tf.gameObject(), [t, get] { return (t->*get)(); }, [t, set](Vec3 v) { (t->*set)(v); }, to,
      duration, shortestAngles);
}

}  // namespace

// Whatever get and set capture must stay valid for as long as the tween can play; only the life of
// link is watched.
TweenPtr Float(GameObject& link, std::function<float()> get, std::function<void(float)> set,
               float to, float duration) {
  return Start<float>(link, std::move(get), std::move(set), to, duration);
}

TweenPtr Vector(GameObject& link, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                float duration) {
  return Start<Vec3>(link, std::move(get), std::move(set), to, duration);
}

TweenPtr Colour(GameObject& link, std::function<Color()> get, std::function<void(Color)> set,
                Color to, float duration) {
  return Start<Color>(link, std::move(get), std::move(set), to, duration);
}

TweenPtr Fade(CanvasGroup& group, float to, float duration) {
  CanvasGroup* g = &group;
  return Start<float>(
      group.gameObject(), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration);
}

TweenPtr Move(Transform& tf, Vec3 to, float duration) {
  return Whole(tf, to, duration, &Transform::position, &Transform::SetPosition);
}

TweenPtr MoveX(Transform& tf, float to, float duration) {
  return Axis(tf, 0, to, duration, &Transform::position, &Transform::SetPosition);
}

TweenPtr MoveY(Transform& tf, float to, float duration) {
  return Axis(tf, 1, to, duration, &Transform::position, &Transform::SetPosition);
}

TweenPtr MoveZ(Transform& tf, float to, float duration) {
  return Axis(tf, 2, to, duration, &Transform::position, &Transform::SetPosition);
}

// Getter and setter must name the same property; mixing local and non-local ones would start from
// a value in one space and write it in another.
TweenPtr LocalMove(Transform& tf, Vec3 to, float duration) {
  return Whole(tf, to, duration, &Transform::localPosition, &Transform::SetLocalPosition);
}

TweenPtr LocalMoveX(Transform& tf, float to, float duration) {
  return Axis(tf, 0, to, duration, &Transform::localPosition, &Transform::SetLocalPosition);
}

TweenPtr LocalMoveY(Transform& tf, float to, float duration) {
  return Axis(tf, 1, to, duration, &Transform::localPosition, &Transform::SetLocalPosition);
}

TweenPtr LocalMoveZ(Transform& tf, float to, float duration) {
  return Axis(tf, 2, to, duration, &Transform::localPosition, &Transform::SetLocalPosition);
}

// The final argument asks for shortest angles, which the other shortcuts leave off: Euler angles
// wrap at a full turn, so their plain difference can be much larger than the turn needed.
TweenPtr Rotate(Transform& tf, Vec3 euler, float duration) {
  return Whole(tf, euler, duration, &Transform::eulerAngles, &Transform::SetEulerAngles, true);
}

TweenPtr LocalRotate(Transform& tf, Vec3 euler, float duration) {
  return Whole(tf, euler, duration, &Transform::localEulerAngles, &Transform::SetLocalEulerAngles,
               true);
}

TweenPtr Scale(Transform& tf, Vec3 to, float duration) {
  return Whole(tf, to, duration, &Transform::localScale, &Transform::SetLocalScale);
}

TweenPtr ScaleUniform(Transform& tf, float to, float duration) {
  return Scale(tf, {to, to, to}, duration);
}

// An empty sequence has no length, so an update that plays it before anything is added finishes
// and auto-kills it. Add its items right after creating it.
SequencePtr NewSequence(Application& app) {
  auto sequence = std::make_shared<Sequence>();
  app.tweens().Add(sequence);
  return sequence;
}

// A delay of zero or less does not call at once: the call comes when the manager first advances
// the tween. If owner is destroyed earlier, the link kills the tween and the call is never made.
TweenPtr DelayedCall(GameObject& owner, float delay, std::function<void()> call,
                     bool ignoreTimeScale) {
  // A bare tween lasting `delay`, linear so its length is measured exactly.
  auto tween = std::make_shared<Tween>(delay);
  tween->SetEase(Ease::Linear)
      ->SetLink(owner)
      ->SetUpdate(ignoreTimeScale)
      ->OnComplete(std::move(call));
  owner.app().tweens().Add(tween);
  return tween;
}

}  // namespace engine::Tweens
