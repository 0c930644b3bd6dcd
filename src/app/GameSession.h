// One run of the game application: the designer data, the engine application with its save
// store, and the game scene loaded. The window, the script runner and the tests all start the
// game through it, so they run the same code.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "scene/GameData.h"

namespace game {

struct SessionOptions {
  std::string dataDir;                // designer data folder (assets/)
  std::string savePath;               // save-store file; empty keeps the store in memory
  std::optional<std::uint64_t> seed;  // none: from the clock
  engine::Screen screen{};
  bool virtualClock = true;
  bool sound = false;            // a real audio device (the window); silent otherwise
  bool desktopServices = false;  // visible stand-ins (the window); scripted otherwise
  std::string language;          // "" asks the system
  engine::PlatformKind platform = engine::PlatformKind::Other;
  // The device's local clock at the start; none reads the system's.
  std::optional<std::chrono::system_clock::time_point> localTime;
  // Called after every commit of the save file (the page copies it to durable storage then).
  std::function<void()> onSaveCommitted;
  // Opens a link for the window's services; none hands it to the system (SDL_OpenURL).
  std::function<void(const std::string& url)> openUrl;
};

// The folder of the installed assets, the default for SessionOptions::dataDir.
std::string DefaultDataDir();
// The save file in the user's data folder.
std::string DefaultSavePath();
// The designer data of `dataDir` (empty: the installed assets); throws DataError.
std::shared_ptr<const GameData> LoadSharedGameData(const std::string& dataDir);

class GameSession {
 public:
  static constexpr const char* kSceneName = "Game";

  // Loads and checks the designer data (throws DataError), then starts the scene.
  explicit GameSession(SessionOptions options);
  // Starts the scene on data loaded before (shared by many sessions, as the simulator's runs).
  GameSession(SessionOptions options, std::shared_ptr<const GameData> data);
  ~GameSession();

  engine::Application& app() { return *app_; }
  const GameData& data() const { return *data_; }
  const SessionOptions& options() const { return options_; }

 private:
  SessionOptions options_;
  std::shared_ptr<const GameData> data_;
  std::unique_ptr<engine::Application> app_;
};

}  // namespace game
