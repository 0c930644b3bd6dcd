#include "engine/tween/TweenManager.h"

namespace engine {

TweenManager::TweenManager(Application& app) : app_(app) {}
TweenManager::~TweenManager() = default;
void TweenManager::Update(float, float) {}

}  // namespace engine
