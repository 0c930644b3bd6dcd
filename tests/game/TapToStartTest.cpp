// The start screen's taps: one that no button takes starts the run once, as START does; one on
// another button, or while a panel lies over the start screen, starts nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/GameManager.h"

namespace game::testing {
namespace {

struct TapCase {
  const char* name;
  const char* script;
  int starts;  // runs started (Playing from Prepare)
};

void PrintTo(const TapCase& c, std::ostream* out) {
  *out << c.name;
}

// The title is ready after a second; (120, 900) lies beside the tower, on the grass, where no
// button is.
const TapCase kCases[] = {
    {"EmptySpotStarts", "wait 1\ntap 120 900\nframes 2\n", 1},
    {"SkyAboveTheIconsStarts", "wait 1\ntap 320 240\nframes 2\n", 1},
    {"StartButtonStarts", "wait 1\ntap 320 735\nframes 2\n", 1},
    {"TwoTapsStartOnce", "wait 1\ntap 120 900\nframes 2\ntap 120 900\nframes 2\n", 1},
    {"HeaderBandStartsNothing", "wait 1\ntap 320 60\nframes 2\n", 0},
    {"BannerStripStartsNothing", "wait 1\ntap 120 1120\nframes 2\n", 0},
    {"SettingsIconOpensSettingsOnly", "wait 1\ntap 95 370\nframes 2\n", 0},
    {"SettingsOpenStartsNothing", "wait 1\npress ShowSettingsUI\nframes 2\ntap 120 900\nframes 2\n",
     0},
    {"DailyGiftOpenStartsNothing",
     "save BeginnerCoin true\nwait 1\npress Btn_DailyGift\nwait 1\ntap 120 900\nframes 2\n", 0},
};

class TapToStartTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapToStartTest, StartsTheRunOnlyWhenNothingElseTakesTheTap) {
  SessionOptions options;
  options.seed = 3;
  options.language = "en";
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  std::vector<GameState> starts;
  GameManager::GameStateChanged().Subscribe([&](GameState next, GameState old) {
    if (next == GameState::Playing) starts.push_back(old);
  });
  std::istringstream script(GetParam().script);
  ASSERT_EQ(runner.Run(script), 0) << err.str();
  EXPECT_EQ(static_cast<int>(starts.size()), GetParam().starts);
  for (const GameState old : starts) EXPECT_EQ(old, GameState::Prepare);
}

INSTANTIATE_TEST_SUITE_P(Taps, TapToStartTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
