// The screens' service buttons and the application utilities, through scripted runs: the views
// before and after sign-in, the store page by platform, the links, and the back key's alert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

// Plays `script` in a new game session with a `state` command appended, and returns the last line
// printed, parsed as JSON. Output from earlier commands is dropped. A script that quits the game
// before its end can't go through here: `state` would print nothing, and parsing the empty text
// throws.
nlohmann::json LastState(const std::string& script,
                         engine::PlatformKind platform = engine::PlatformKind::Other) {
  SessionOptions options;
  options.seed = 3;
  options.language = "en";
  options.platform = platform;
  std::istringstream in(script + "\nstate\n");
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  // EXPECT rather than ASSERT, since gtest's fatal checks work only in functions returning void.
  EXPECT_EQ(runner.Run(in), 0) << err.str();
  std::string line, last;
  std::istringstream lines(out.str());
  while (std::getline(lines, line)) last = line;
  return nlohmann::json::parse(last);
}

TEST(ServicesScreensTest, AViewButtonSignsInFirstAndOpensTheViewAfterwards) {
  const nlohmann::json before = LastState("wait 1\npress ShowLeaderboardUI");
  EXPECT_TRUE(before["services"]["viewsOpened"].empty());
  // The leaderboard pressed before sign-in is not opened later: after `signin` the list holds just
  // the view pressed next.
  const nlohmann::json after =
      LastState("wait 1\npress ShowLeaderboardUI\nsignin\nframes 2\npress ShowAchievementsUI");
  EXPECT_EQ(after["services"]["viewsOpened"], nlohmann::json::array({"achievements"}));
}

TEST(ServicesScreensTest, TheStorePageDependsOnThePlatform) {
  struct Case {
    engine::PlatformKind platform;
    const char* link;  // "" = nothing opened
  };
  for (const Case c :
       {Case{engine::PlatformKind::Android, "play.google.com"},
        Case{engine::PlatformKind::IOS, "apps.apple.com"}, Case{engine::PlatformKind::Other, ""}}) {
    const nlohmann::json s = LastState("wait 1\npress ShowSettingsUI\npress RateApp", c.platform);
    const auto& links = s["services"]["linksOpened"];
    if (*c.link == 0) {
      EXPECT_TRUE(links.empty());
    } else {
      // Fatal, because `links[0]` below must not be read from an empty array.
      ASSERT_EQ(links.size(), 1u);
      EXPECT_THAT(links[0].get<std::string>(), ::testing::HasSubstr(c.link));
    }
  }
}

TEST(ServicesScreensTest, SocialLinksCarryThePageNames) {
  const nlohmann::json s = LastState(
      "wait 1\npress ShowSettingsUI\npress OpenTwitterPage\npress OpenFacebookPage\npress Privacy");
  // Links are listed in the order the buttons were pressed, so the indexes below follow the
  // script.
  const auto& links = s["services"]["linksOpened"];
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0], "https://twitter.com/[YOUR_TWITTER_PAGE_NAME]");
  EXPECT_EQ(links[1], "https://www.facebook.com/[YOUR_FACEBOOK_PAGE_ID]");
  EXPECT_THAT(links[2].get<std::string>(), ::testing::HasSubstr("privacy"));
}

TEST(ServicesScreensTest, TheBackKeyAsksAndYesQuits) {
  // The second press closes the question, as a phone's back key cancels its dialog.
  const nlohmann::json no = LastState("wait 1\nkey escape\nframes 2\nkey escape\nframes 2");
  EXPECT_EQ(no["services"]["alertsShown"], 1);
  EXPECT_EQ(no["services"]["alertsOpen"], 0);
  EXPECT_FALSE(no["services"]["quitRequested"]);
  // "Yes" quits: the run ends there, and the state after it is never printed.
  SessionOptions options;
  options.seed = 3;
  options.language = "en";
  std::istringstream in("wait 1\nkey escape\nframes 2\nalert yes\nframes 2\nstate\n");
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  EXPECT_EQ(runner.Run(in), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(runner.session().app().IsQuitRequested());
}

TEST(ServicesScreensTest, TheSettingsPanelShowsTheCurrentSwitches) {
  // Closing and reopening the panel must keep the music off, and the sound switch must not move
  // with it.
  const nlohmann::json s = LastState(
      "wait 1\npress ShowSettingsUI\npress ToggleMusic\npress HideSettingsUI\npress "
      "ShowSettingsUI");
  EXPECT_TRUE(s["screens"]["settingsUI"]);
  EXPECT_FALSE(s["sound"]["musicOn"]);
  EXPECT_TRUE(s["sound"]["soundOn"]);
}

}  // namespace
}  // namespace game::testing
