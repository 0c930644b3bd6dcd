// The game's music and sound effects. Every part that makes a noise hands one of the manager's
// entries to PlaySound; an entry left unassigned (null) makes that step do nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/SingleInstance.h"

namespace game {

// One named sound entry.
struct Sound {
  int simultaneousPlayCount = 0;  // plays of this entry currently counted as sounding
};
using SoundPtr = std::shared_ptr<Sound>;

class SoundManager : public engine::Component, public engine::SingleInstance<SoundManager> {
 public:
  void PlaySound(const SoundPtr& sound, bool isSpecialSound, bool autoScaleVolume,
                 float maxVolumeScale);

  // Entries; null = not assigned.
  SoundPtr startShake, background, button, blockHit, gameOver, tick, charaJump, charaOnBlock;
  std::vector<SoundPtr> justBlock;
  SoundPtr coinOnBlock, stackNumShow, bgSlide, bg_mountain;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// PlaySound(entry, false, true, 1.0) on the scene's manager, if there is one.
void PlayEffect(const SoundPtr SoundManager::*entry);

}  // namespace game
