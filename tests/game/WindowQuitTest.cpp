// The window game asked to end from outside (SIGTERM) while its exit question is open: the
// question is drawn in the game, so the frames go on under it and the request is seen at once;
// the game ends as a quit does, with what it saved on disk and the save free for the next copy.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "GameProcess.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Asks for states until `holds` is true of one; none when no state came or it never held.
template <class F>
std::optional<nlohmann::json> AskUntil(GameProcess& game, F holds) {
  for (int i = 0; i < 400; ++i) {
    std::optional<nlohmann::json> state = game.Ask("state");
    if (!state) return std::nullopt;
    if (holds(*state)) return state;
    std::this_thread::sleep_for(25ms);
  }
  return std::nullopt;
}

TEST(WindowQuitTest, SigtermWhileTheExitQuestionIsOpenEndsTheGameSavingAsAQuitDoes) {
  const fs::path dir =
      fs::temp_directory_path() / ("blockhop-window-quit-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = QuickData(dir / "data");
  const fs::path save = dir / "save.db";
  {
    GameProcess game(
        {.save = save, .data = data, .errors = dir / "window.err", .seed = 5, .window = true});
    ASSERT_TRUE(game.IsStarted());
    // Past the title curtain, the start screen takes the key.
    ASSERT_TRUE(AskUntil(game, [](const nlohmann::json& s) { return s["time"] > 1.5; }))
        << game.Errors();
    game.Send("save MRLO_COINS 321\nkey escape\n");
    const auto asked = AskUntil(
        game, [](const nlohmann::json& s) { return s["services"]["overlayOpen"] == true; });
    ASSERT_TRUE(asked) << game.Errors();
    EXPECT_EQ(asked->at("state"), "Prepare");
    const std::optional<int> status = game.Terminate(20s);
    ASSERT_TRUE(status) << "still running 20 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << game.Errors();
  }
  GameProcess next({.save = save, .data = data, .errors = dir / "next.err", .seed = 5});
  const std::optional<nlohmann::json> store = next.Ask("store");
  ASSERT_TRUE(store) << next.Errors();
  EXPECT_EQ(store->at("MRLO_COINS"), 321);
  EXPECT_EQ(next.Quit(), 0);
  EXPECT_EQ(next.Errors().find("in use"), std::string::npos) << next.Errors();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game::testing
