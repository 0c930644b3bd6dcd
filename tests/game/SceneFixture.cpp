#include "SceneFixture.h"

#include "scene/GameScene.h"

namespace game::testing {

void SceneFixture::Build(std::uint64_t seed) {
  app_.reset();  // one application at a time: the old one's teardown must not meet the new one
  engine::AppOptions options;
  options.seed = seed;
  options.language = language_;
  options.screen = screen_;
  app_ = std::make_unique<engine::Application>(options);
  if (makeSaveStore_) app_->SetSaveStore(makeSaveStore_());
  const GameData* data = &data_;
  app_->RegisterScene("Game", [data](engine::Application& a) { BuildGameScene(a, *data); });
  app_->LoadSceneNow("Game");
}

std::vector<BlockProperties*> SceneFixture::Moving() const {
  std::vector<BlockProperties*> out;
  for (const auto& ref : BlockManager::Instance()->MovingBlockList) {
    if (ref) out.push_back(ref.get());
  }
  return out;
}

}  // namespace game::testing
