// The desktop services as a whole: alerts through the message box, the review dialog, the
// leaderboard views, which overlay takes the input and the order overlays are drawn in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServicesDriver.h"
#include "engine/Application.h"
#include "engine/services/DesktopServices.h"
#include "engine/services/ServiceOverlay.h"

namespace engine {
namespace {

using servicestest::Centre;
using servicestest::PressBack;
using servicestest::TapAt;
using servicestest::TextPainter;

// Runs the desktop services inside an application with the system's message box and browser
// replaced by recorders, so that tests choose the answers and no real window opens.
class DesktopServicesTest : public ::testing::Test {
 protected:
  // Overrides the two system callbacks in the given options, hands the services over to the
  // application and runs one frame. The message box answers at once with boxAnswer, and the
  // callbacks write into this fixture's members.
  void Start(DesktopServicesOptions options) {
    options.messageBox = [this](const std::string& title, const std::string&,
                                const std::vector<std::string>& buttons) {
      boxes.push_back(title);
      boxButtons = buttons;
      return boxAnswer;
    };
    options.openUrl = [this](const std::string& url) { urls.push_back(url); };
    auto owned = std::make_unique<DesktopServices>(std::move(options));
    services = owned.get();
    app.SetServices(std::move(owned));
    app.StepFrame();
  }
  void SetUp() override {
    DesktopServicesOptions options;
    options.gameName = "Blockhop";
    options.storeUrl = "https://store/blockhop";
    Start(std::move(options));
  }

  OverlayLayout Layout() const { return LayoutOverlay(640, 1136); }

  Application app;
  DesktopServices* services = nullptr;
  std::vector<std::string> boxes;
  std::vector<std::string> boxButtons;
  // Index of the button the replaced message box reports as pressed: 0 for the first, 1 for the
  // second. With -1 it reports that it could not show a box, and the alert is then drawn in the
  // game.
  int boxAnswer = 0;
  std::vector<std::string> urls;
};

// The box is asked inside Show, as the recorded buttons prove, but the answer is held back until
// the next frame. That gap lets the caller subscribe to onComplete before the answer comes.
TEST_F(DesktopServicesTest, AnAlertDeliversThePressedButtonWithTheNextUpdate) {
  for (int answer : {0, 1}) {
    boxAnswer = answer;
    auto alert = services->nativeAlert().Show("Quit?", "Leave the game?", "Yes", "No");
    ASSERT_TRUE(alert);
    EXPECT_EQ(boxButtons, (std::vector<std::string>{"Yes", "No"}));
    std::vector<int> got;
    alert->onComplete.Subscribe([&](int i) { got.push_back(i); });
    alert.reset();  // the service keeps it until its answer is out
    app.StepFrame();
    EXPECT_EQ(got, std::vector<int>{answer});
  }
}

// Without a system message box the question is drawn in the game: its buttons answer, the back
// key picks the last one, and it holds the input while open.
TEST_F(DesktopServicesTest, AnAlertTheSystemCannotShowIsDrawnInTheGame) {
  boxAnswer = -1;
  struct Case {
    const char* button1;
    bool back;
    int answer;
  };
  // The back key picks the last button: index 1 of two, but index 0 when the second label is empty
  // and "Yes" stands alone. The tap goes to the right-hand button, which is the second one.
  for (const Case c : {Case{"No", false, 1}, Case{"No", true, 1}, Case{"", true, 0}}) {
    SCOPED_TRACE(std::string(c.button1) + (c.back ? " back" : " tap"));
    auto alert = services->nativeAlert().Show("Quit?", "Leave the game?", "Yes", c.button1);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(services->IsOverlayOpen());
    // A second question is refused with null while the first is open, so callers have to check the
    // result.
    EXPECT_EQ(services->nativeAlert().Show("Again?", "", "Yes", "No"), nullptr) << "one at a time";
    TextPainter painter;
    services->Draw(painter);
    EXPECT_GE(painter.IndexOf("Leave the game?"), 0);
    std::vector<int> got;
    alert->onComplete.Subscribe([&](int i) { got.push_back(i); });
    if (c.back) {
      PressBack(app);
    } else {
      TapAt(app, Centre(Layout().right));
    }
    // The drawn alert also delivers its answer through the queue, and the overlay counts as open
    // until the frame of the closing input is over.
    app.StepFrame();
    EXPECT_EQ(got, std::vector<int>{c.answer});
    EXPECT_FALSE(services->IsOverlayOpen());
  }
  // The box is asked first even when it answers -1, so earlier titles are in the list and would
  // hide whether the next call reached it.
  boxes.clear();
  EXPECT_EQ(services->nativeAlert().Show("Quit?", "", "", "No"), nullptr);
  EXPECT_TRUE(boxes.empty()) << "no box without a first button";
}

// The exit question opens on a back key's release: that release, seen by the services later in
// the same frame, must not answer it at once; the next one does.
TEST_F(DesktopServicesTest, TheBackKeyThatOpensADrawnAlertDoesNotAnswerIt) {
  boxAnswer = -1;
  // The key events are only queued here and are handled by the StepFrame below, so the alert is
  // already open when the services see the release.
  app.input().KeyDown(Key::Escape);
  app.input().KeyUp(Key::Escape);
  auto alert = services->nativeAlert().Show("Quit?", "Leave the game?", "Yes", "No");
  ASSERT_TRUE(alert);
  std::vector<int> got;
  alert->onComplete.Subscribe([&](int i) { got.push_back(i); });
  app.StepFrame();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(services->IsOverlayOpen());
  PressBack(app);
  app.StepFrame();
  EXPECT_EQ(got, std::vector<int>{1});
}

// RequestReview opens the dialog at once, without a frame in between. Later is the right-hand
// button and must leave the list of opened addresses empty; Rate is the left-hand one and opens
// exactly the storeUrl from the options. Both close the dialog, and it can be requested again
// after Later.
TEST_F(DesktopServicesTest, TheReviewDialogRateOpensTheStoreAndLaterDoesNot) {
  EXPECT_TRUE(services->storeReview().CanRequestReview());
  services->storeReview().RequestReview();
  EXPECT_TRUE(services->IsOverlayOpen());
  TextPainter painter;
  services->Draw(painter);
  EXPECT_GE(painter.IndexOf("Enjoying Blockhop?"), 0);
  EXPECT_GE(painter.IndexOf("Rate"), 0);
  EXPECT_GE(painter.IndexOf("Later"), 0);

  TapAt(app, Centre(Layout().right));
  EXPECT_FALSE(services->storeReview().IsOpen());
  EXPECT_TRUE(urls.empty());

  services->storeReview().RequestReview();
  app.StepFrame();
  TapAt(app, Centre(Layout().left));
  EXPECT_FALSE(services->storeReview().IsOpen());
  EXPECT_EQ(urls, std::vector<std::string>{"https://store/blockhop"});
}

TEST_F(DesktopServicesTest, TheViewsListTheLocalScoresAndCloseWithTheCloseButton) {
  auto& game = services->gameService();
  // Signing in has to come first, since scores and achievements reported before it are refused.
  game.Initialise();
  game.ReportScore(77, "Score");
  game.UnlockAchievement("score_50");
  game.ShowLeaderboardUI();
  app.StepFrame();
  TextPainter board;
  services->Draw(board);
  EXPECT_GE(board.IndexOf("Leaderboard"), 0);
  EXPECT_GE(board.IndexOf("Score\n1.  You   77\n"), 0);
  TapAt(app, Centre(Layout().close));
  EXPECT_FALSE(game.IsViewOpen());

  game.ShowAchievementsUI();
  TextPainter achievements;
  services->Draw(achievements);
  EXPECT_GE(achievements.IndexOf("score_50\n"), 0);
  PressBack(app);
  EXPECT_FALSE(game.IsViewOpen());
}

// The back key goes to one overlay at a time: first the ad, then the review dialog, then the
// leaderboard. Each press may close just one of them, so the checks after it look at the next
// overlay as well.
TEST_F(DesktopServicesTest, OnlyTheTopmostOverlayTakesTheBackKey) {
  services->gameService().ShowLeaderboardUI();
  services->storeReview().RequestReview();
  services->ads().ShowInterstitial();
  app.StepFrame();

  PressBack(app);  // the interstitial cannot be closed yet and holds the key
  EXPECT_TRUE(services->storeReview().IsOpen());
  app.StepSeconds(3.1);
  PressBack(app);
  EXPECT_FALSE(services->ads().IsAdOpen());
  EXPECT_TRUE(services->storeReview().IsOpen());
  PressBack(app);
  EXPECT_FALSE(services->storeReview().IsOpen());
  EXPECT_TRUE(services->gameService().IsViewOpen());
  PressBack(app);
  EXPECT_FALSE(services->gameService().IsViewOpen());
  // An overlay still counts as open during the frame in which it is closed, so one more frame is
  // needed before this check.
  app.StepFrame();
  EXPECT_FALSE(services->IsOverlayOpen());
}

TEST_F(DesktopServicesTest, OverlaysAreDrawnBannerFirstAndAdLast) {
  services->ads().ShowBanner(BannerPosition::Bottom);
  services->gameService().ShowLeaderboardUI();
  services->storeReview().RequestReview();
  services->ads().ShowRewarded();
  app.StepFrame();
  TextPainter painter;
  services->Draw(painter);
  const int banner = painter.IndexOf("Sample banner");
  const int view = painter.IndexOf("Leaderboard");
  const int review = painter.IndexOf("Enjoying Blockhop?");
  const int ad = painter.IndexOf("SAMPLE AD");
  // Only the first index needs its own check. The comparisons below demand ever larger values, so
  // a text that was not found, with its negative index, would fail them.
  ASSERT_GE(banner, 0);
  EXPECT_LT(banner, view);
  EXPECT_LT(view, review);
  EXPECT_LT(review, ad);
}

TEST_F(DesktopServicesTest, LibraryInitialisationIsRecorded) {
  EXPECT_FALSE(services->IsInitialised());
  services->Initialise();
  EXPECT_TRUE(services->IsInitialised());
}

// Every scene start asks for the library again; the local player signs in the first time only.
TEST_F(DesktopServicesTest, LibraryInitialisationSignsTheLocalPlayerInOnce) {
  int signIns = 0;
  // Adds 1 for a success and 100 for a failure, so a total of 1 can only mean one successful
  // sign-in and no other event; two successes would give 2.
  services->gameService().onSignIn.Subscribe([&](bool ok) { signIns += ok ? 1 : 100; });
  EXPECT_FALSE(services->gameService().IsInitialised());
  services->Initialise();
  // Lets the queued sign-in event come out before the library is asked for again; the frame after
  // the second call does the same for a possible repeat.
  app.StepFrame();
  services->Initialise();
  app.StepFrame();
  EXPECT_TRUE(services->gameService().IsInitialised());
  EXPECT_EQ(signIns, 1);
}

}  // namespace
}  // namespace engine
