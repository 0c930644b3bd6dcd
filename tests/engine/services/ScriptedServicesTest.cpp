// The scripted services of headless runs: script commands decide the platform's answers, events
// wait for the next Update, and ToJson reports what the game asked for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/services/Ads.h"
#include "engine/services/GameService.h"
#include "engine/services/Links.h"
#include "engine/services/NativeAlert.h"
#include "engine/services/ScriptedServices.h"
#include "engine/services/StoreReview.h"

namespace engine {
namespace {

using Words = std::vector<std::string>;

// Drives ScriptedServices through its text commands and service interfaces, then checks the events
// raised and the JSON report. A test issues a command or a service call, runs Update to deliver
// what is pending, and reads the result; several tests first assert that nothing was raised before
// that Update. The services object under test belongs to the fixture and is separate from the one
// inside the Application, so it moves on only when the fixture's Update is called. The
// parameterised suites derive from this fixture to run one body over several command words.
class ScriptedServicesTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE leaves only this helper when it fails: the test is marked as failed, with the
  // command's error text, but its body carries on.
  void Run(const Words& words) {
    std::string error;
    ASSERT_TRUE(services.Command(words, error)) << error;
  }
  // The next frame's Update.
  void Update() { services.Update(app); }

  struct Score {
    bool found = false;
    long value = -1;
  };
  // Runs one Update itself, which also delivers whatever else is pending. An empty result means
  // the callback never came, which differs from a Score with found == false. The callback writes
  // to a local by reference, so it has to arrive within that Update.
  std::optional<Score> LoadScore(const std::string& board) {
    std::optional<Score> got;
    services.gameService().LoadPlayerScore(board, [&](bool found, long s) {
      got = Score{found, s};
    });
    Update();
    return got;
  }

  // Members are destroyed in reverse order, so services goes first, while app still exists.
  Application app;
  ScriptedServices services;
};

// A pointer cast gives null for another type instead of throwing, so a wrong default shows up as a
// plain test failure.
TEST_F(ScriptedServicesTest, TheApplicationStartsWithScriptedServices) {
  EXPECT_NE(dynamic_cast<ScriptedServices*>(&app.services()), nullptr);
}

// The counts are what a single ad should raise; the test doubles them after a second ad.
struct RewardedCase {
  Words command;
  int completed;
  int closed;
};

// WithParamInterface only adds GetParam. TestWithParam would bring in a second ::testing::Test
// base next to the fixture's.
class RewardedOutcomeTest : public ScriptedServicesTest,
                            public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedOutcomeTest, TheEndArrivesOnceWithTheNextUpdate) {
  Run(GetParam().command);
  int completed = 0;
  int closed = 0;
  // Both events are counted, so an ad that raised the wrong one, or both, fails as well.
  services.ads().onRewardedCompleted.Subscribe([&] { ++completed; });
  services.ads().onRewardedClosed.Subscribe([&] { ++closed; });

  ASSERT_TRUE(services.ads().IsRewardedReady());
  services.ads().ShowRewarded();
  // The first ad is still waiting for Update, so this call is dropped: rewardedRequested stays at
  // 1 below.
  services.ads().ShowRewarded();  // one ad at a time
  EXPECT_EQ(completed + closed, 0) << "raised inside Show";
  // The first Update delivers the outcome; the second shows that it isn't delivered again.
  Update();
  Update();
  EXPECT_EQ(completed, GetParam().completed);
  EXPECT_EQ(closed, GetParam().closed);
  const auto json = services.ToJson();
  EXPECT_EQ(json["rewardedRequested"], 1);
  EXPECT_EQ(json["rewardedCompleted"], GetParam().completed);

  // The outcome holds for later ads too.
  services.ads().ShowRewarded();
  // Showing works again once the first ad has ended. For "skip" the totals are now completed 0 and
  // closed 2.
  Update();
  EXPECT_EQ(completed, 2 * GetParam().completed);
  EXPECT_EQ(closed, 2 * GetParam().closed);
}

// The last row repeats "skip" behind the word "ads": both spellings must lead to the same outcome.
INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedOutcomeTest,
                         ::testing::Values(RewardedCase{{"rewarded", "complete"}, 1, 0},
                                           RewardedCase{{"rewarded", "skip"}, 0, 1},
                                           RewardedCase{{"ads", "rewarded", "skip"}, 0, 1}));

TEST_F(ScriptedServicesTest, UnavailableAdsAreNotReadyAndShowNothing) {
  Run({"rewarded", "unavailable"});
  Run({"ads", "interstitial", "unavailable"});
  // One counter serves all three events, so a single check for 0 covers them.
  int raised = 0;
  services.ads().onRewardedCompleted.Subscribe([&] { ++raised; });
  services.ads().onRewardedClosed.Subscribe([&] { ++raised; });
  services.ads().onInterstitialClosed.Subscribe([&] { ++raised; });

  EXPECT_FALSE(services.ads().IsRewardedReady());
  EXPECT_FALSE(services.ads().IsInterstitialReady());
  services.ads().ShowRewarded();
  services.ads().ShowInterstitial();
  Update();
  EXPECT_EQ(raised, 0);
  // A Show that is turned down isn't counted as a request either.
  EXPECT_EQ(services.ToJson()["rewardedRequested"], 0);
  EXPECT_EQ(services.ToJson()["interstitialsShown"], 0);

  // Exactly 1 also proves that the refused calls above were not queued until ads became ready.
  Run({"interstitial", "ready"});
  services.ads().ShowInterstitial();
  Update();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(services.ToJson()["interstitialsShown"], 1);
}

TEST_F(ScriptedServicesTest, BeforeSignInNothingIsInitialisedOrStored) {
  // Initialise alone isn't enough: the service reports itself initialised only after a successful
  // sign-in.
  services.gameService().Initialise();
  EXPECT_FALSE(services.gameService().IsInitialised());
  std::optional<bool> reported;
  services.gameService().ReportScore(50, "Score", [&](bool ok) { reported = ok; });
  Update();
  // Comparing with an engaged optional tells "reported as failed" from "callback never came",
  // which would leave it empty.
  EXPECT_EQ(reported, std::optional<bool>(false));
  // The refused 50 must not have been stored, so the lookup answers but finds no entry.
  const auto score = LoadScore("Score");
  ASSERT_TRUE(score);
  EXPECT_FALSE(score->found);
}

// score is compared only when found is true; the 0 in the row without an entry is never looked at.
struct SignInCase {
  Words command;
  bool found;
  long score;
};

class SignInTest : public ScriptedServicesTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, SignInAnnouncesSuccessAndSetsTheEntry) {
  std::vector<bool> signIns;
  services.gameService().onSignIn.Subscribe([&](bool ok) { signIns.push_back(ok); });
  // Called before the command, yet no sign-in is announced until the command has run and Update
  // follows.
  services.gameService().Initialise();
  Run(GetParam().command);
  EXPECT_TRUE(signIns.empty()) << "raised inside the command";
  Update();
  // Comparing the whole list checks the number of announcements as well as the value: one, and
  // true.
  EXPECT_EQ(signIns, std::vector<bool>{true});
  EXPECT_TRUE(services.gameService().IsInitialised());

  const auto score = LoadScore("Score");
  ASSERT_TRUE(score);
  EXPECT_EQ(score->found, GetParam().found);
  if (GetParam().found) {
    EXPECT_EQ(score->value, GetParam().score);
  }
}

// The "0" row keeps a stored score of zero apart from having no entry at all.
INSTANTIATE_TEST_SUITE_P(Entries, SignInTest,
                         ::testing::Values(SignInCase{{"signin"}, false, 0},
                                           SignInCase{{"signin", "120"}, true, 120},
                                           SignInCase{{"signin", "0"}, true, 0}));

TEST_F(ScriptedServicesTest, ReportedScoresRaiseTheEntryButNeverLowerIt) {
  Run({"signin", "120"});
  // Delivers the sign-in, so the reports below are made while signed in.
  Update();
  std::vector<bool> results;
  services.gameService().ReportScore(90, "Score", [&](bool ok) { results.push_back(ok); });
  // The Update inside LoadScore also delivers the report's result. 90 is below the stored 120, so
  // the entry stays, yet the report still counts as a success.
  EXPECT_EQ(LoadScore("Score")->value, 120);
  services.gameService().ReportScore(150, "Score", [&](bool ok) { results.push_back(ok); });
  // An empty callback is accepted and adds nothing to results, so only two values are expected at
  // the end. "Other" has its own entry, apart from "Score".
  services.gameService().ReportScore(500, "Other", {});
  EXPECT_EQ(LoadScore("Score")->value, 150);
  EXPECT_EQ(LoadScore("Other")->value, 500);
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
}

// A failure is still announced through onSignIn, with false, so a listener isn't left waiting.
TEST_F(ScriptedServicesTest, AFailedSignInIsAnnouncedAsFailed) {
  std::vector<bool> signIns;
  services.gameService().onSignIn.Subscribe([&](bool ok) { signIns.push_back(ok); });
  Run({"signin", "fail"});
  Update();
  EXPECT_EQ(signIns, std::vector<bool>{false});
  EXPECT_FALSE(services.gameService().IsInitialised());
}

// twoButtonIndex is the button index that a two-button alert should report for the answer.
struct AnswerCase {
  std::string answer;
  int twoButtonIndex;
};

class AlertAnswerTest : public ScriptedServicesTest,
                        public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AlertAnswerTest, AnAnswerReachesEveryOpenAlertAndClosesIt) {
  auto first = services.nativeAlert().Show("Quit?", "Leave the game?", "Yes", "No");
  auto second = services.nativeAlert().Show("Quit?", "Leave the game?", "Yes", "No");
  auto single = services.nativeAlert().Show("Note", "Saved", "OK", "");
  ASSERT_TRUE(first && second && single);
  std::vector<int> got;
  for (const auto& alert : {first, second, single})
    alert->onComplete.Subscribe([&](int index) { got.push_back(index); });
  EXPECT_EQ(services.ToJson()["alertsOpen"], 3);

  // Closing and announcing are separate steps: alertsOpen drops to 0 at once, while onComplete
  // waits for Update.
  Run({"alert", "answer", GetParam().answer});
  EXPECT_TRUE(got.empty()) << "raised inside the command";
  EXPECT_EQ(services.ToJson()["alertsOpen"], 0);
  Update();
  const int i = GetParam().twoButtonIndex;
  // Results come in the order the alerts were shown. "no" gives {1, 1, 0}: the third alert reports
  // 0 for either answer.
  EXPECT_EQ(got, (std::vector<int>{i, i, 0}));
  EXPECT_EQ(services.ToJson()["alertsShown"], 3);

  std::string error;
  // A well-formed answer still fails when there is no open alert to receive it.
  EXPECT_FALSE(services.Command({"alert", "answer", "yes"}, error)) << "nothing left to answer";
  EXPECT_NE(error.find("no alert is open"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Answers, AlertAnswerTest,
                         ::testing::Values(AnswerCase{"yes", 0}, AnswerCase{"no", 1}));

// The refused alert comes back as null and leaves no trace in the count.
TEST_F(ScriptedServicesTest, AnAlertWithoutAFirstButtonCannotBeShown) {
  EXPECT_EQ(services.nativeAlert().Show("t", "m", "", "No"), nullptr);
  EXPECT_EQ(services.ToJson()["alertsShown"], 0);
}

// Permission is granted from the start, and the commands change it at once, without an Update.
TEST_F(ScriptedServicesTest, ReviewAllowAndRefuseDecideThePermission) {
  EXPECT_TRUE(services.storeReview().CanRequestReview());
  Run({"review", "refuse"});
  EXPECT_FALSE(services.storeReview().CanRequestReview());
  Run({"review", "allow"});
  EXPECT_TRUE(services.storeReview().CanRequestReview());
  services.storeReview().RequestReview();
  EXPECT_EQ(services.ToJson()["reviewPromptsRequested"], 1);
}

TEST_F(ScriptedServicesTest, MalformedCommandsAreRejectedWithAReason) {
  // Covers empty input, unknown words, missing or extra arguments, a word that fits rewarded ads
  // but not interstitials, and scores with trailing characters or a minus sign.
  const std::vector<Words> bad = {{},
                                  {"jump"},
                                  {"ads"},
                                  {"rewarded", "maybe"},
                                  {"rewarded"},
                                  {"interstitial", "complete"},
                                  {"signin", "12x"},
                                  {"signin", "-3"},
                                  {"signin", "1", "2"},
                                  {"alert", "yes"},
                                  {"alert", "answer", "maybe"},
                                  {"review", "perhaps"},
                                  {"review"}};
  for (const Words& words : bad) {
    std::string error;
    EXPECT_FALSE(services.Command(words, error)) << ::testing::PrintToString(words);
    // rfind with position 0 can match only at the start, so this is a prefix test; any other text
    // gives npos.
    EXPECT_EQ(error.rfind("SERVICES: ", 0), 0u) << error;
  }
  // Nothing changed on the way.
  EXPECT_TRUE(services.ads().IsRewardedReady());
  EXPECT_FALSE(services.gameService().IsInitialised());
}

TEST_F(ScriptedServicesTest, ToJsonRecordsWhatTheGameAskedFor) {
  services.Initialise();
  services.ads().ShowBanner(BannerPosition::Top);
  services.gameService().ReportScore(7, "Score", {});  // before sign-in: still recorded
  Run({"signin"});
  Update();
  services.gameService().ReportScore(42, "Score", {});
  services.gameService().UnlockAchievement("score_10", {});
  // Unlocking the same achievement twice leaves one entry in the report.
  services.gameService().UnlockAchievement("score_10", {});
  services.gameService().ShowLeaderboardUI();
  services.gameService().ShowAchievementsUI();
  services.links().OpenURL("https://example.org/privacy");
  services.nativeAlert().Show("Quit?", "", "Yes", "No");
  services.Quit();

  const auto json = services.ToJson();
  // Presence is checked first, so a missing key is named before the values are compared.
  for (const char* key : {"banner", "interstitialsShown", "rewardedRequested", "rewardedCompleted",
                          "scoresReported", "achievementsUnlocked", "viewsOpened", "linksOpened",
                          "alertsOpen", "alertsShown", "reviewPromptsRequested", "quitRequested"}) {
    EXPECT_TRUE(json.contains(key)) << key;
  }
  EXPECT_EQ(json["initialised"], true);
  EXPECT_EQ(json["signedIn"], true);
  // Comparing dumped text fixes the order of the keys as well as their values.
  EXPECT_EQ(json["banner"].dump(), R"({"shown":true,"position":"top"})");
  EXPECT_EQ(json["scoresReported"].dump(),
            R"([{"leaderboard":"Score","score":7},{"leaderboard":"Score","score":42}])");
  EXPECT_EQ(json["achievementsUnlocked"].dump(), R"(["score_10"])");
  EXPECT_EQ(json["viewsOpened"].dump(), R"(["leaderboard","achievements"])");
  EXPECT_EQ(json["linksOpened"].dump(), R"(["https://example.org/privacy"])");
  // The alert shown above was never answered, so it still counts as open.
  EXPECT_EQ(json["alertsOpen"], 1);
  EXPECT_EQ(json["quitRequested"], true);

  // json is a snapshot taken earlier, so the change needs a new ToJson. Hiding takes effect
  // without an Update.
  services.ads().HideBanner();
  EXPECT_EQ(services.ToJson()["banner"]["shown"], false);
  EXPECT_FALSE(services.ads().IsBannerShowing());
}

TEST_F(ScriptedServicesTest, AFreshServiceReportsNothing) {
  const auto json = services.ToJson();
  // The position is null until a banner has been shown.
  EXPECT_EQ(json["banner"].dump(), R"({"shown":false,"position":null})");
  for (const char* key : {"interstitialsShown", "rewardedRequested", "rewardedCompleted",
                          "alertsOpen", "alertsShown", "reviewPromptsRequested"}) {
    EXPECT_EQ(json[key], 0) << key;
  }
  EXPECT_EQ(json["quitRequested"], false);
  EXPECT_FALSE(services.IsOverlayOpen());
}

}  // namespace
}  // namespace engine
