// The rating request: both rule sets at their edges, the install time stored once, games counted
// per entry into play, and the prompt 3 s after a game over unless a reload comes first.
#include <chrono>
#include <optional>

#include "SceneFixture.h"
#include "engine/services/ScriptedServices.h"
#include "services/RatingRequester.h"

namespace game::testing {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using DateTime = engine::SaveStore::DateTime;

// Checks when the game asks the player for a rating, by games played or by days passed, and what
// it stores about it. `BuildAndStart` gives a scene after its first frame; the rule tests then
// overwrite the stored counters or times and ask `CanRequestNow`, while the others play through
// game overs and step time past the wait. `Prompts` reads the number of requests from the scripted
// services, and `Review` sets whether these allow one. Times are compared on the application's own
// clock, which tests can shift.
class RatingRequesterTest : public SceneFixture {
 protected:
  void BuildAndStart() {
    Build();
    app().StepFrame();
  }
  RatingRequester& rating() { return *RatingRequester::Instance(); }
  engine::ScriptedServices& services() {
    return dynamic_cast<engine::ScriptedServices&>(app().services());
  }
  int Prompts() { return services().ToJson()["reviewPromptsRequested"].get<int>(); }
  void Review(const char* answer) {
    std::string error;
    ASSERT_TRUE(services().Command({"review", answer}, error)) << error;
  }
  DateTime Now() { return app().localClock().Now(); }
};

TEST_F(RatingRequesterTest, GameBasedRuleAtItsEdges) {
  struct Case {
    int games;
    std::optional<int> lastRequest;  // none: never asked
    bool reviewAllows;
    bool expected;
  };
  // The first request needs 2 games, and each later one needs 10 more than at the last: after a
  // request at 2, 11 games are too few and 12 are enough; after one at 12, it takes 22. A refusal
  // by the review service overrides both.
  const Case cases[] = {
      {0, {}, true, false},  {1, {}, true, false}, {2, {}, true, true}, {2, {}, false, false},
      {11, 2, true, false},  {12, 2, true, true},  {13, 2, true, true}, {12, 2, false, false},
      {21, 12, true, false}, {22, 12, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "games " << c.games << " last " << c.lastRequest.value_or(-1) << " review "
                 << c.reviewAllows);
    BuildAndStart();
    // Saved after the scene has started: the rule must read the store at the moment it is asked.
    app().saveStore().SaveInt(RatingRequester::GAMES_PLAYED_PPK, c.games);
    if (c.lastRequest) {
      app().saveStore().SaveInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK, *c.lastRequest);
    }
    Review(c.reviewAllows ? "allow" : "refuse");
    EXPECT_EQ(rating().CanRequestNow(), c.expected);
  }
}

TEST_F(RatingRequesterTest, TimeBasedRuleCountsWholeDays) {
  const auto day = hours(24);
  struct Case {
    DateTime::duration sinceInstall;
    std::optional<DateTime::duration> sinceLastRequest;  // none: never asked (1970)
    bool expected;
  };
  // Both waits are 14 whole days, from the install and from the last request, and one second less
  // counts as 13 days. A player who was never asked has a last request in 1970, so only the
  // install time decides.
  const Case cases[] = {
      {14 * day - seconds(1), {}, false},
      {14 * day, {}, true},
      {-day, {}, false},  // the clock was set back before the install
      {40 * day, 14 * day - seconds(1), false},
      {40 * day, 14 * day, true},
      {40 * day, 20 * day, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "install " << c.sinceInstall.count() << " last "
                                      << (c.sinceLastRequest ? c.sinceLastRequest->count() : -1));
    BuildAndStart();
    rating().requestMode = RequestMode::TimeBased;
    // Replaces the install time that the first start has just stored.
    app().saveStore().SaveDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK, Now() - c.sinceInstall);
    if (c.sinceLastRequest) {
      app().saveStore().SaveDateTime(RatingRequester::LAST_REQUEST_TIME_PPK,
                                     Now() - *c.sinceLastRequest);
    }
    EXPECT_EQ(rating().CanRequestNow(), c.expected);
  }
}

TEST_F(RatingRequesterTest, DatesAtTheEndsOfTheClocksRangeCountWithoutOverflow) {
  // A damaged or hand-set install time centuries away from the clock.
  for (const auto& [installed, expected] :
       {std::pair{DateTime::min(), true}, std::pair{DateTime::max(), false}}) {
    SCOPED_TRACE(installed.time_since_epoch().count());
    BuildAndStart();
    rating().requestMode = RequestMode::TimeBased;
    app().saveStore().SaveDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK, installed);
    EXPECT_EQ(rating().CanRequestNow(), expected);
  }
}

TEST_F(RatingRequesterTest, TheInstallTimeIsStoredOnceAtTheFirstStart) {
  BuildAndStart();
  const DateTime installed = app().saveStore().LoadDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK,
                                                            RatingRequester::Epoch());
  // The default is the epoch, so a time that was never stored fails here by decades; the one
  // second allows for the clock moving on.
  EXPECT_LE(std::chrono::abs(installed - Now()), seconds(1));

  // Thirty days later, a restart that stored the time again would give a clearly different value.
  app().localClock().Shift(30 * 86400.0);
  game().RestartGame(0);
  app().StepSeconds(0.5);
  EXPECT_EQ(app().saveStore().LoadDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK, {}), installed);

  // A stored time that is not the marker stays as it is on a first scene start too.
  Build();
  const DateTime earlier = Now() - hours(24 * 100);
  // Saved before the first frame, so the value is already there when the scene starts and looks
  // for it.
  app().saveStore().SaveDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK, earlier);
  app().StepFrame();
  EXPECT_EQ(app().saveStore().LoadDateTime(RatingRequester::INSTALL_TIMESTAMP_PPK, {}), earlier);
}

TEST_F(RatingRequesterTest, EveryEntryIntoPlayCountsAContinueIncluded) {
  BuildAndStart();
  StartPlaying();
  game().GameOver();
  game().ContinueGame();
  // `ContinueGame` itself adds nothing; the `StartGame` that follows it raises the count from 1 to
  // 2.
  EXPECT_EQ(rating().GetGamesPlayed(), 1);
  game().StartGame();
  EXPECT_EQ(rating().GetGamesPlayed(), 2);
}

TEST_F(RatingRequesterTest, ThePromptComesThreeSecondsAfterTheSecondGameOverAndIsRecorded) {
  BuildAndStart();
  StartPlaying();
  game().GameOver();
  // Goes past the 3 seconds, so the missing prompt is due to the rule and not to the wait.
  app().StepSeconds(4);
  EXPECT_EQ(Prompts(), 0);  // one game is too few

  game().StartGame();
  game().GameOver();
  // 2.9 and then 0.2 seconds fall on either side of the 3-second mark. Before it nothing may be
  // recorded either, hence the default of -1.
  app().StepSeconds(2.9);
  EXPECT_EQ(Prompts(), 0);
  EXPECT_EQ(app().saveStore().LoadInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK, -1), -1);
  app().StepSeconds(0.2);
  EXPECT_EQ(Prompts(), 1);
  EXPECT_EQ(app().saveStore().LoadInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK, -1), 2);
}

TEST_F(RatingRequesterTest, TimeBasedRecordsTheRequestTime) {
  BuildAndStart();
  rating().requestMode = RequestMode::TimeBased;
  // One day more than the 14 needed since the install, which was stored at the first start.
  app().localClock().Shift(15 * 86400.0);
  StartPlaying();
  game().GameOver();
  app().StepSeconds(3.1);
  EXPECT_EQ(Prompts(), 1);
  const DateTime recorded =
      app().saveStore().LoadDateTime(RatingRequester::LAST_REQUEST_TIME_PPK, {});
  EXPECT_LE(std::chrono::abs(recorded - Now()), seconds(1));
  // The request just recorded starts a new 14-day wait.
  EXPECT_FALSE(rating().CanRequestNow());
}

TEST_F(RatingRequesterTest, AReloadDuringTheWaitCancelsTheRequest) {
  BuildAndStart();
  // Playing raises this to 6, well above the 2 needed, so without the reload the prompt would
  // come.
  app().saveStore().SaveInt(RatingRequester::GAMES_PLAYED_PPK, 5);
  StartPlaying();
  game().GameOver();
  app().StepSeconds(1);
  game().RestartGame(0);
  // Steps past the moment at which the cancelled request was due, 3 seconds after the game over.
  app().StepSeconds(5);
  EXPECT_EQ(Prompts(), 0);
  EXPECT_EQ(app().saveStore().LoadInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK, -1), -1);
}

}  // namespace
}  // namespace game::testing
