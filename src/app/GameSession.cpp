#include "app/GameSession.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "engine/SqliteSaveStore.h"
#include "engine/audio/AudioDevice.h"
#include "engine/services/DesktopServices.h"
#include "scene/GameScene.h"

namespace game {

std::string DefaultDataDir() {
  return BLOCKHOP_ASSET_DIR;
}

std::string DefaultSavePath() {
  std::string path = "blockhop-save.db";
  if (char* pref = SDL_GetPrefPath("Blockhop", "Blockhop")) {
    path = std::string(pref) + "save.db";
    SDL_free(pref);
  }
  return path;
}

std::shared_ptr<const GameData> LoadSharedGameData(const std::string& dataDir) {
  return std::make_shared<const GameData>(
      LoadGameData(dataDir.empty() ? DefaultDataDir() : dataDir));
}

GameSession::GameSession(SessionOptions options)
    : GameSession(options, LoadSharedGameData(options.dataDir)) {}

GameSession::GameSession(SessionOptions options, std::shared_ptr<const GameData> data)
    : options_(std::move(options)), data_(std::move(data)) {
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();

  engine::AppOptions app;
  app.screen = options_.screen;
  app.virtualClock = options_.virtualClock;
  app.language = options_.language;
  app.platform = options_.platform;
  app.localTime = options_.localTime;
  app.seed = options_.seed.value_or(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  app_ = std::make_unique<engine::Application>(app);
  // The sound card opens in the background (it may take seconds); on failure the device says
  // so itself and stays silent.
  if (options_.sound) app_->SetAudio(engine::OpenAudioDeviceInBackground());
  bool saving = false;
  if (!options_.savePath.empty()) {
    std::string error;
    if (auto store = engine::SqliteSaveStore::Open(options_.savePath, error, {},
                                                   engine::SaveWriter::kDefaultMode,
                                                   options_.onSaveCommitted)) {
      app_->SetSaveStore(std::move(store));
      saving = true;
    } else {
      std::fprintf(stderr, "%s; playing without saving, nothing stored was changed\n",
                   error.c_str());
    }
  }
  if (options_.desktopServices) {
    engine::DesktopServicesOptions services;
    services.gameName = "Blockhop";
    // The local leaderboard lives beside the save file, never in the game's own save store; a
    // game that cannot save (the file in use by another copy) leaves it alone too.
    services.gameServicePath = saving ? options_.savePath + ".scores.json" : "";
    services.storeUrl = data_->links.playStoreLink;
    services.openUrl = options_.openUrl;
    app_->SetServices(std::make_unique<engine::DesktopServices>(std::move(services)));
  }

  app_->RegisterScene(kSceneName,
                      [shared = data_](engine::Application& a) { BuildGameScene(a, *shared); });
  app_->LoadSceneNow(kSceneName);
}

GameSession::~GameSession() = default;

}  // namespace game
