// The sound of a first run with the card open and no clip cache: once the start screen's idle
// frames have lent their few milliseconds to preparing the bank, the run's frames play the
// music and effects without synthesising anything on the game's thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/WindowGame.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SynthCounter.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

TEST(FirstRunSoundTest, ARunsFramesSynthesiseNothingOnTheGameThread) {
  const fs::path cache =
      fs::temp_directory_path() / ("blockhop_firstrun_" + std::to_string(::getpid()));
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);  // nothing cached: every clip is made this run
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SessionOptions options;
  options.sound = true;
  options.seed = 11;
  GameSession session(options);
  engine::Application& app = session.app();
  engine::SoundBankPreparer preparer(session.data().sounds);
  bool prepared = false;
  // The start screen, up until the card is open and the bank ready (or the card gives up).
  for (int frame = 0; !prepared || !WindowGame::OnStartScreen() || app.audio().IsSilent();
       ++frame) {
    if (frame == 20000) break;
    app.audio().Poll();
    prepared = preparer.Step(engine::kPrepareTimePerFrame);
    app.StepFrame();
    if (frame > 600 && app.audio().IsSilent()) break;
  }
  if (app.audio().IsSilent()) GTEST_SKIP() << "no sound device";
  ASSERT_TRUE(prepared && WindowGame::OnStartScreen());
  app.audio().TakePlayLog();

  const std::uint64_t before = engine::SynthesisOnThisThread();
  const engine::ButtonSearch start = engine::SearchButtonByOperation(app, "StartGame");
  ASSERT_NE(start.button, nullptr);
  start.button->Click();
  const std::unique_ptr<Bot> bot = MakeBot("perfect", 3);
  for (int frame = 0; frame < 60 * 20; ++frame) {
    bot->BeforeFrame(app);
    app.audio().Poll();
    app.StepFrame();
  }
  EXPECT_EQ(engine::SynthesisOnThisThread(), before);
  int music = 0, effects = 0;
  for (const engine::PlayRecord& play : app.audio().TakePlayLog())
    ++(play.source == "music" ? music : effects);
  EXPECT_GE(music, 1);
  EXPECT_GE(effects, 10) << "the run played its jumps and landings";
  unsetenv("XDG_CACHE_HOME");
  fs::remove_all(cache);
}

}  // namespace
}  // namespace game::testing
