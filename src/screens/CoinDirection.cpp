/*
 * Turns named events of the animator's clip into sounds and particle bursts. Awake registers
 * OnClipEvent, which looks up the hook for a name; the burst hooks end in Burst, either directly
 * or through a routine that spaces out three of them.
 */
#include "screens/CoinDirection.h"

#include <map>
#include <string>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "scenery/SoundManager.h"

namespace game {

void CoinDirection::Awake() {
  // The order matters: Anim_CoinBurst uses entry 0, and the triple burst runs through them from
  // first to last.
  _fxPos = {engine::Vec3{0, 2.8f, 0}, engine::Vec3{1.6f, 0.5f, 0}, engine::Vec3{-1.6f, 0.5f, 0}};
  if (auto* animator = gameObject().GetComponent<engine::Animator>()) {
    animator->AddEventHandler(*this, [this](const std::string& name) { OnClipEvent(name); });
  }
}

void CoinDirection::OnClipEvent(const std::string& name) {
  using Hook = void (CoinDirection::*)();
  static const std::map<std::string, Hook> hooks = {
      {"Anim_GiftBoxShake", &CoinDirection::Anim_GiftBoxShake},
      {"Anim_CoinBurst", &CoinDirection::Anim_CoinBurst},
      {"AdsMultiCoinBurst", &CoinDirection::AdsMultiCoinBurst},
  };
  // Event names without an entry in the table are ignored.
  auto it = hooks.find(name);
  if (it != hooks.end()) (this->*(it->second))();
}

void CoinDirection::Anim_GiftBoxShake() {
  PlayEffect(&SoundManager::giftBoxShake);
}

void CoinDirection::Anim_CoinBurst() {
  Burst(_fxPos[0]);
}

void CoinDirection::AdsMultiCoinBurst() {
  StartRoutine(CRCoinBurst());
}

// Bursts start at 0, 0.2 and 0.4 s.
engine::Routine CoinDirection::CRCoinBurst() {
  for (const engine::Vec3& position : _fxPos) {
    Burst(position);
    co_await engine::WaitSeconds{kBurstInterval};
  }
}

void CoinDirection::Burst(const engine::Vec3& position) {
  // The sound comes before the template check, so a burst without a particle template is still
  // heard.
  PlayEffect(&SoundManager::coinBurst);
  if (!_particle) return;
  engine::GameObject* stage = gameObject().parent();
  engine::GameObject& copy = app().Instantiate(_particle, stage);
  // Position and rotation are set after parenting, as they are local to the stage.
  copy.transform().SetLocalPosition(position);
  copy.transform().SetLocalEulerAngles({0, 0, 0});
  copy.SetLayerInChildren(gameObject().layer());
  if (auto* system = copy.GetComponentInChildren<engine::ParticleSystem>()) system->Play();
  engine::Tweens::DelayedCall(copy, kBurstLifetime, [&app = app(), &copy] { app.Destroy(copy); });
}

}  // namespace game
