// Starts the mobile services library (ads, game service, review, native dialogs) when the scene
// starts. It belongs to the scene, so the start is asked for again after each reload.
#pragma once

#include "engine/Component.h"
#include "engine/SingleInstance.h"

namespace game {

class PremiumFeaturesManager : public engine::Component,
                               public engine::SingleInstance<PremiumFeaturesManager> {
 public:
  bool enablePremiumFeatures = true;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
