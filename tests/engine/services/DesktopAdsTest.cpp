// The desktop sample ads on the virtual clock: a rewarded ad pays only when its 5 s countdown
// ends, an early close pays nothing, an interstitial can be closed after 3 s, and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ServicesDriver.h"
#include "engine/Application.h"
#include "engine/services/DesktopAds.h"
#include "engine/services/DesktopServices.h"
#include "engine/services/ServiceOverlay.h"

namespace engine {
namespace {

using servicestest::Centre;
using servicestest::PressBack;
using servicestest::TapAt;
using servicestest::TextPainter;

class DesktopAdsTest : public ::testing::Test {
 protected:
  DesktopAdsTest() {
    auto owned = std::make_unique<DesktopServices>();
    // The raw pointer is taken before ownership moves to the application, and it stays usable as
    // long as the application keeps the services.
    services = owned.get();
    app.SetServices(std::move(owned));
    app.StepFrame();
    ads().onRewardedCompleted.Subscribe([this] { ++completed; });
    ads().onRewardedClosed.Subscribe([this] { ++closed; });
    ads().onInterstitialClosed.Subscribe([this] { ++interstitialsClosed; });
  }

  DesktopAds& ads() { return services->ads(); }
  // Works out the button for the 640 x 1136 screen on which the banner test also expects its
  // strip, so taps aimed at its centre land on the drawn button.
  Rect CloseButton() const { return LayoutOverlay(640, 1136).close; }
  // Draws the overlays into a recording painter and returns the texts. No frame is stepped, so it
  // can be called between checks without moving the countdown.
  std::vector<std::string> Drawn() {
    TextPainter painter;
    services->Draw(painter);
    return painter.Texts();
  }
  bool Drew(const std::string& text) {
    const auto texts = Drawn();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  Application app;
  DesktopServices* services = nullptr;
  int completed = 0;
  int closed = 0;
  int interstitialsClosed = 0;
};

// At 4.9 s there is 0.1 s left, which is rounded up and shown as 1. Another 0.2 s passes the 5 s
// mark and pays once. A completed ad does not also count as closed, and 6 s more show that the
// payment is not repeated.
TEST_F(DesktopAdsTest, ARewardedAdCompletesOnlyWhenItsCountdownEnds) {
  ads().ShowRewarded();
  app.StepSeconds(4.9);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(services->IsOverlayOpen());
  EXPECT_TRUE(Drew("Reward in 1"));
  app.StepSeconds(0.2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(services->IsOverlayOpen());
  app.StepSeconds(6);
  EXPECT_EQ(completed, 1);
}

enum class CloseBy { CloseButton, BackKey };

class RewardedEarlyCloseTest : public DesktopAdsTest,
                               public ::testing::WithParamInterface<CloseBy> {};

// Runs once with the close button and once with the back key, since both must lead to the same
// result: one closed event and no reward.
TEST_P(RewardedEarlyCloseTest, ClosingEarlyPaysNothing) {
  ads().ShowRewarded();
  app.StepSeconds(2);
  if (GetParam() == CloseBy::CloseButton) {
    TapAt(app, Centre(CloseButton()));
  } else {
    PressBack(app);
  }
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(completed, 0);
  // The closing input must not reach the game in that frame, and the overlay is gone after it.
  EXPECT_TRUE(services->IsOverlayOpen());
  app.StepFrame();
  EXPECT_FALSE(services->IsOverlayOpen());
  // By now 8 s have passed since the ad opened, well beyond its 5 s, so this shows that closing it
  // ended the countdown for good.
  app.StepSeconds(6);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(closed, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, RewardedEarlyCloseTest,
                         ::testing::Values(CloseBy::CloseButton, CloseBy::BackKey));

TEST_F(DesktopAdsTest, OnlyAClickThatStartsOnTheCloseButtonCloses) {
  ads().ShowRewarded();
  app.StepFrame();
  // Pressed elsewhere, released on the button: not a click.
  app.input().PointerDown({320, 600});
  app.StepFrame();
  app.input().PointerUp(Centre(CloseButton()));
  app.StepFrame();
  // A complete click away from the button must not close the ad either.
  TapAt(app, {320, 600});
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(ads().IsAdOpen());
}

// After 1 s the text shows the 2 s still to wait, and neither a tap on the button nor the back key
// has any effect. Once 3 s are over the ad stays open until the player closes it.
TEST_F(DesktopAdsTest, AnInterstitialCanBeClosedOnlyAfterThreeSeconds) {
  ads().ShowInterstitial();
  app.StepSeconds(1);
  EXPECT_TRUE(Drew("Close in 2"));
  TapAt(app, Centre(CloseButton()));
  PressBack(app);
  EXPECT_TRUE(ads().IsAdOpen());
  app.StepSeconds(2.1);
  EXPECT_TRUE(ads().IsAdOpen()) << "stays until closed";
  EXPECT_TRUE(Drew("\xc3\x97"));
  TapAt(app, Centre(CloseButton()));
  EXPECT_FALSE(ads().IsAdOpen());
  EXPECT_EQ(interstitialsClosed, 1);
  // Closing an interstitial must raise neither of the rewarded events, or a game could mistake it
  // for a finished or abandoned rewarded ad.
  EXPECT_EQ(completed + closed, 0);
}

// The interstitial asked for while the rewarded ad is open is dropped. After 5.1 s the rewarded ad
// has completed and gone, and no ad has taken its place.
TEST_F(DesktopAdsTest, AnotherAdWaitsUntilTheFirstIsClosed) {
  ads().ShowRewarded();
  ads().ShowInterstitial();
  app.StepSeconds(5.1);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(ads().IsAdOpen()) << "the interstitial was not queued";
}

// Since the seconds are rounded up, the frame already run does not turn 5 into 4, and two seconds
// later the text reads 3.
TEST_F(DesktopAdsTest, TheSampleAdIsPlainlyMarked) {
  ads().ShowRewarded();
  app.StepFrame();
  const auto texts = Drawn();
  for (const char* text : {"SAMPLE AD", "Ads appear here in the phone version", "Reward in 5"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  app.StepSeconds(2);
  EXPECT_TRUE(Drew("Reward in 3"));
}

TEST_F(DesktopAdsTest, TheBannerIsAStripAtItsPositionInsideTheSafeArea) {
  // The safe area from the bottom left; the strip's edge is y down.
  struct Case {
    const char* phone;
    Screen screen;
    BannerPosition position;
    float top;     // where the strip starts
    float bottom;  // and ends
  };
  const Case cases[] = {
      {"reference, top", {640, 1136, {0, 0, 640, 1136}}, BannerPosition::Top, 0, 50},
      {"reference, bottom", {640, 1136, {0, 0, 640, 1136}}, BannerPosition::Bottom, 1086, 1136},
      {"notch, top", {1080, 2340, {0, 80, 1080, 2200}}, BannerPosition::Top, 60, -1},
      {"home indicator, bottom",
       {1080, 2340, {0, 80, 1080, 2200}},
       BannerPosition::Bottom,
       -1,
       2260},
      {"higher indicator, bottom",
       {1080, 2340, {0, 160, 1080, 2120}},
       BannerPosition::Bottom,
       -1,
       2180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    app.ChangeScreen(c.screen);
    app.StepFrame();
    ads().ShowBanner(c.position);
    TextPainter painter;
    painter.width = c.screen.width;
    painter.height = c.screen.height;
    services->Draw(painter);
    const int i = painter.IndexOf("Sample banner");
    ASSERT_GE(i, 0);
    const Rect strip = painter.calls[i].rect;
    EXPECT_EQ(strip.x, 0);
    EXPECT_EQ(strip.width, c.screen.width);
    if (c.top >= 0) {
      EXPECT_FLOAT_EQ(strip.y, c.top);
    }
    if (c.bottom >= 0) {
      EXPECT_FLOAT_EQ(strip.y + strip.height, c.bottom);
    }
    EXPECT_FLOAT_EQ(strip.height, 50 * LayoutOverlay(c.screen).scale);
  }
  EXPECT_FALSE(services->IsOverlayOpen()) << "the banner does not take the pointer";
  ads().HideBanner();
  EXPECT_FALSE(ads().IsBannerShowing());
  EXPECT_TRUE(Drawn().empty());
}

// The sample ad's close button keeps clear of a notch, and a tap there closes the ad.
TEST_F(DesktopAdsTest, TheCloseButtonSitsInsideTheSafeArea) {
  app.ChangeScreen({1080, 2340, {0, 80, 1080, 2200}});
  ads().ShowRewarded();
  app.StepFrame();
  const Rect close = LayoutOverlay(app.screen()).close;
  EXPECT_GE(close.y, 60);
  EXPECT_LE(close.x + close.width, 1080);
  TapAt(app, Centre(close));
  EXPECT_FALSE(ads().IsAdOpen());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace engine
