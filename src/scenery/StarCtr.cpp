/*
 * Gives a star a random size and an endless rocking tween that begins after a delay. Init builds
 * the sequence paused, StartAfter restarts it once the delay is over, and both DestroyStar and
 * OnDisable kill it.
 */
#include "scenery/StarCtr.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "scenery/BGCtr.h"

namespace game {
namespace {

constexpr float kMinScale = 0.4f;
constexpr float kMaxScale = 1.0f;
constexpr engine::Vec3 kRockEuler{0, 0, -25};
constexpr float kRockSeconds = 0.7f;

}  // namespace

void StarCtr::Init(float delayTime) {
  const float s = BGCtr::SceneryRandom().Range(kMinScale, kMaxScale);
  transform().SetLocalScale({s, s, 1});
  // A repeated Init must end the earlier rocking first, or two sequences would turn the same
  // transform.
  if (_seq) _seq->Kill();
  _seq = engine::Tweens::NewSequence(app());
  _seq->Append(engine::Tweens::LocalRotate(transform(), kRockEuler, kRockSeconds)
                   ->SetEase(engine::Ease::Linear));
  // Yoyo plays every second loop backwards, so one swing out and back takes 1.4 s.
  _seq->SetLoops(-1, engine::LoopType::Yoyo)->SetAutoKill(false)->SetLink(gameObject());
  // Held still until the delay is over, as the clouds are.
  _seq->Pause();
  StartRoutine(StartAfter(delayTime));
}

engine::Routine StarCtr::StartAfter(float delayTime) {
  co_await engine::WaitSeconds{delayTime};
  if (_seq) _seq->Restart();
}

void StarCtr::DestroyStar() {
  if (_seq) _seq->Kill();
  app().Destroy(gameObject());
}

void StarCtr::OnDisable() {
  if (_seq) _seq->Kill();
}

}  // namespace game
