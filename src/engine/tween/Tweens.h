// Shortcuts that create a tween, register it with the application's TweenManager and start
// it. Every tween made here dies with the object it animates (or is linked to), so it never
// writes to a destroyed object. Durations are in seconds; Move and Rotate are in world space,
// the Local versions relative to the parent.
#pragma once

#include <functional>

#include "engine/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Application;
class CanvasGroup;
class GameObject;
class Transform;

namespace Tweens {

// Any value reached through a getter and a setter, linked to `link`.
TweenPtr Float(GameObject& link, std::function<float()> get, std::function<void(float)> set,
               float to, float duration);
TweenPtr Vector(GameObject& link, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                float duration);
TweenPtr Colour(GameObject& link, std::function<Color()> get, std::function<void(Color)> set,
                Color to, float duration);

// A canvas group's alpha, linked to the group's object.
TweenPtr Fade(CanvasGroup& group, float to, float duration);

TweenPtr Move(Transform& transform, Vec3 to, float duration);
TweenPtr MoveX(Transform& transform, float to, float duration);
TweenPtr MoveY(Transform& transform, float to, float duration);
TweenPtr MoveZ(Transform& transform, float to, float duration);
TweenPtr LocalMove(Transform& transform, Vec3 to, float duration);
TweenPtr LocalMoveX(Transform& transform, float to, float duration);
TweenPtr LocalMoveY(Transform& transform, float to, float duration);
TweenPtr LocalMoveZ(Transform& transform, float to, float duration);
// Euler angles in degrees, the short way round on each axis (350 to 10 passes through 0).
// Relative rotations turn by exactly the offset given.
TweenPtr Rotate(Transform& transform, Vec3 euler, float duration);
TweenPtr LocalRotate(Transform& transform, Vec3 euler, float duration);
// Local scale.
TweenPtr Scale(Transform& transform, Vec3 to, float duration);
TweenPtr ScaleUniform(Transform& transform, float to, float duration);

// An empty sequence, playing; fill it in the same frame. Link it with SetLink if it should
// die with an object.
SequencePtr NewSequence(Application& app);

// Calls `call` once after `delay` seconds (real seconds with `ignoreTimeScale`), unless
// `owner` is destroyed first. The call is the tween's OnComplete.
TweenPtr DelayedCall(GameObject& owner, float delay, std::function<void()> call,
                     bool ignoreTimeScale = false);

}  // namespace Tweens
}  // namespace engine
