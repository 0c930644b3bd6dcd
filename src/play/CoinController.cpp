#include "play/CoinController.h"

#include <algorithm>

#include "core/CoinManager.h"
#include "engine/Application.h"
#include "engine/Math.h"
#include "engine/physics/Collider2D.h"

namespace game {
namespace {

constexpr float kSpinDegreesPerFrame = 2;
constexpr float kBounceSeconds = 1.0f;
constexpr float kBobHeight = 0.5f;
constexpr float kFlySeconds = 0.5f;
constexpr float kFlyHeight = 10;

}  // namespace

void CoinController::Start() {
  StartRoutine(Spin());
  StartRoutine(Bob());
}

engine::GameObject& CoinController::Coin() {
  engine::GameObject* coin = _coin.get();
  return coin ? *coin : gameObject();
}

// Heights are taken in the parent's space, so the bob and the flight go along when the world
// shifts under them.
void CoinController::SetLocalY(engine::Transform& tf, float y) {
  const engine::Vec3 p = tf.localPosition();
  tf.SetLocalPosition({p.x, y, p.z});
}

engine::Routine CoinController::Spin() {
  for (;;) {
    const engine::Vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({e.x, e.y + kSpinDegreesPerFrame, e.z});
    co_await engine::NextFrame{};
  }
}

engine::Routine CoinController::Bob() {
  const float half = kBounceSeconds / 2;
  while (!stop) {
    const float startY = transform().localPosition().y;
    const float endY = startY + kBobHeight;
    for (float t = 0; t < half;) {
      if (stop) co_return;
      t += app().time().deltaTime();
      SetLocalY(transform(), engine::Lerp(startY, endY, engine::Clamp01(t / half)));
      co_await engine::NextFrame{};
    }
    for (float r = 0; r < half;) {
      if (stop) co_return;
      r += app().time().deltaTime();
      SetLocalY(transform(), engine::Lerp(endY, startY, engine::Clamp01(r / half)));
      co_await engine::NextFrame{};
    }
  }
}

void CoinController::GoUp() {
  stop = true;
  StartRoutine(FlyAway());
}

engine::Routine CoinController::FlyAway() {
  // The coin is looked up each frame: no reference is held across a wait.
  const float startY = Coin().transform().localPosition().y;
  const float endY = startY + kFlyHeight;
  for (float t = 0; t < kFlySeconds;) {
    t += app().time().deltaTime();
    SetLocalY(Coin().transform(), engine::Lerp(startY, endY, engine::Clamp01(t / kFlySeconds)));
    co_await engine::NextFrame{};
  }
  // Parked under the coin wallet, ready to be used again.
  // Deactivated last: that ends this routine.
  engine::GameObject& coin = Coin();
  if (auto* collider = coin.GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
  coin.transform().SetPosition({0, 0, 0});
  if (CoinManager* wallet = CoinManager::Instance()) coin.SetParent(&wallet->gameObject());
  coin.SetActive(false);
}

}  // namespace game
