/*
 * Calls Initialise on the mobile services only from the instance that wins the claim, and only
 * when enablePremiumFeatures is set.
 */
#include "services/PremiumFeaturesManager.h"

#include "engine/Application.h"
#include "engine/services/Services.h"

namespace game {

void PremiumFeaturesManager::Awake() {
  if (!ClaimInstance(this)) return;
  if (enablePremiumFeatures) app().services().Initialise();
}

void PremiumFeaturesManager::OnDestroy() {
  ReleaseInstance(this);
}

}  // namespace game
