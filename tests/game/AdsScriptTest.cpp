// The advertising policy as a player meets it, by script on the real game: interstitials after
// the fifth, tenth ... game over, a game over whose interstitial was not ready handing on to the
// next, and a retry within two seconds of the game over that would have shown one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

class AdsScript {
 public:
  AdsScript() : runner_(Options(), out_, err_) {}

  nlohmann::json Run(const std::string& script) {
    out_.str("");
    std::istringstream in(script);
    EXPECT_EQ(runner_.Run(in), 0) << err_.str();
    nlohmann::json last;
    std::istringstream lines(out_.str());
    for (std::string line; std::getline(lines, line);) last = nlohmann::json::parse(line);
    return last;
  }
  // Starts a run and waits, nobody tapping, for its game over.
  void PlayToGameOver() {
    Run("wait 1\npress StartGame\n");
    for (int i = 0; i < 300 && Run("wait 0.1\nstate\n")["state"] != "GameOver"; ++i) {
    }
  }
  int Interstitials() { return Run("state\n")["services"]["interstitialsShown"].get<int>(); }

 private:
  static SessionOptions Options() {
    SessionOptions options;
    options.seed = 9;
    options.language = "en";
    return options;
  }
  std::ostringstream out_, err_;
  ScriptRunner runner_;
};

// `unready` is the game over before which the interstitial is unavailable (0: none); `quickRetry`
// the one after which the player retries within two seconds.
struct AdsCase {
  const char* name;
  int unready;
  int quickRetry;
  int gameOvers;
  std::vector<int> shownAfter;
};

class AdsScriptTest : public ::testing::TestWithParam<AdsCase> {};

TEST_P(AdsScriptTest, InterstitialsFollowTheGameOvers) {
  const AdsCase& c = GetParam();
  AdsScript script;
  std::vector<int> shownAfter;
  for (int n = 1; n <= c.gameOvers; ++n) {
    script.Run(std::string("ads interstitial ") + (n == c.unready ? "unavailable" : "ready") +
               "\n");
    const int before = script.Interstitials();
    script.PlayToGameOver();
    if (n == c.quickRetry) {
      script.Run("wait 1.3\npress RestartGame\nwait 2\n");
    } else {
      script.Run("wait 2.2\n");
      if (script.Interstitials() > before) shownAfter.push_back(n);
      script.Run("press RestartGame\n");
    }
    if (script.Interstitials() > before && n == c.quickRetry) shownAfter.push_back(n);
    script.Run("wait 1\n");
  }
  EXPECT_EQ(shownAfter, c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(Runs, AdsScriptTest,
                         ::testing::Values(AdsCase{"every_fifth", 0, 0, 10, {5, 10}},
                                           AdsCase{"unready_at_five", 5, 0, 6, {6}},
                                           AdsCase{"retry_within_two_seconds", 0, 5, 10, {10}}),
                         [](const ::testing::TestParamInfo<AdsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace game::testing
