/*
 * Animates one sprite's glow property with a reusable tween sequence. OnEnable builds it paused
 * and JustEffect restarts it; its tweens read and write the value through the two accessors, which
 * tolerate a missing sprite.
 */
#include "play/BlockEffect.h"

#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"

namespace game {

float BlockEffect::EffectMaterial() const {
  const engine::SpriteRenderer* sprite = _spRdr.get();
  return sprite ? sprite->GetFloat(shPropId) : 0;
}

void BlockEffect::SetEffectMaterial(float value) {
  if (engine::SpriteRenderer* sprite = _spRdr.get()) sprite->SetFloat(shPropId, value);
}

void BlockEffect::OnEnable() {
  // Enabling again keeps the first sequence instead of building a second one that drives the same
  // property.
  if (_sequence) return;
  // Built once: up to 3 in 0.2 s, back to 0 in 0.3 s; kept after completion for restarts.
  auto get = [this] { return EffectMaterial(); };
  auto set = [this](float v) { SetEffectMaterial(v); };
  _sequence = engine::Tweens::NewSequence(app());
  _sequence->SetLink(gameObject());
  _sequence->Append(engine::Tweens::Float(gameObject(), get, set, 3, 0.2f));
  _sequence->Append(engine::Tweens::Float(gameObject(), get, set, 0, 0.3f));
  _sequence->SetAutoKill(false);
  _sequence->Pause();
}

void BlockEffect::JustEffect() {
  // Does nothing until the first OnEnable has built the sequence.
  if (_sequence) _sequence->Restart();
}

}  // namespace game
