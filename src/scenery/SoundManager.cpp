#include "scenery/SoundManager.h"

namespace game {

void SoundManager::Awake() { ClaimInstance(this); }

void SoundManager::OnDestroy() { ReleaseInstance(this); }

void SoundManager::PlaySound(const SoundPtr& sound, bool, bool, float) {
  if (!sound) return;
  // The audio backend plays the entry's clip; until it exists, a play is silent.
}

void PlayEffect(const SoundPtr SoundManager::*entry) {
  if (SoundManager* sounds = SoundManager::Instance()) {
    sounds->PlaySound(sounds->*entry, false, true, 1.0f);
  }
}

}  // namespace game
