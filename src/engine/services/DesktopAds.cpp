#include "engine/services/DesktopAds.h"

#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/render/Painter.h"

namespace engine {
namespace {

// Tolerance for the end of a countdown measured in summed frame lengths.
constexpr double kTimeEpsilon = 1e-6;

const Color kBannerColor = Color::Hex(0xffc83d);
const Color kBannerText = Color::Hex(0x1b1f33);
const Color kMutedText = Color::Hex(0xc9d1f0);
const Color kTitleText = Color::Hex(0xffc83d);

}  // namespace

void DesktopAds::ShowBanner(BannerPosition position) {
  bannerShown_ = true;
  bannerPosition_ = position;
}

void DesktopAds::HideBanner() {
  bannerShown_ = false;
}

void DesktopAds::ShowInterstitial() {
  // A request during an open ad is dropped, so it neither restarts the countdown nor swaps the
  // kind.
  if (IsAdOpen()) return;
  showing_ = Kind::Interstitial;
  elapsed_ = 0;
  remaining_ = kInterstitialSeconds;
  pointer_.Reset();
}

void DesktopAds::ShowRewarded() {
  if (IsAdOpen()) return;
  showing_ = Kind::Rewarded;
  elapsed_ = 0;
  remaining_ = kRewardedSeconds;
  pointer_.Reset();
}

double DesktopAds::Length() const {
  return showing_ == Kind::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
}

bool DesktopAds::IsClosable() const {
  // A rewarded ad may always be given up; an interstitial only once its countdown is over.
  return showing_ == Kind::Rewarded || remaining_ <= 0;
}

bool DesktopAds::Update(Application& app, bool takesInput) {
  screen_ = app.screen();
  if (!IsAdOpen()) return false;
  // The frame in which the ad was shown counts in full, as the ad covered the screen at its end.
  elapsed_ += app.time().unscaledDeltaTime();
  remaining_ = Length() - elapsed_;
  if (remaining_ <= kTimeEpsilon) remaining_ = 0;

  if (takesInput && IsClosable()) {
    const OverlayLayout layout = LayoutOverlay(screen_);
    const bool clicked = pointer_.Click(app.input(), {layout.close}) == 0;
    if (clicked || app.input().IsBackReleased()) {
      Close(false);
      return true;
    }
  }
  if (showing_ == Kind::Rewarded && remaining_ == 0) Close(true);
  return false;
}

void DesktopAds::Close(bool completed) {
  // The state is cleared before the event goes out, so a handler can show the next ad at once;
  // otherwise IsAdOpen would make that call do nothing.
  const Kind was = showing_;
  showing_ = Kind::None;
  pointer_.Reset();
  if (was == Kind::Rewarded) {
    if (completed) {
      onRewardedCompleted.Raise();
    } else {
      onRewardedClosed.Raise();
    }
  } else if (was == Kind::Interstitial) {
    onInterstitialClosed.Raise();
  }
}

OverlayLayout DesktopAds::LayoutFor(const Painter& painter) const {
  // A painter of another size than the screen last updated (before the first update) is taken
  // as safe all over.
  const bool known = screen_.width == painter.Width() && screen_.height == painter.Height();
  return known ? LayoutOverlay(screen_) : LayoutOverlay(painter.Width(), painter.Height());
}

void DesktopAds::DrawBanner(Painter& painter) const {
  if (!bannerShown_) return;
  const OverlayLayout layout = LayoutFor(painter);
  const Rect strip =
      bannerPosition_ == BannerPosition::Top ? layout.bannerTop : layout.bannerBottom;
  painter.FillRect(strip, kBannerColor);
  DrawOverlayText(painter, "Sample banner", strip, 26, layout.scale, kBannerText);
}

void DesktopAds::DrawAd(Painter& painter) const {
  if (!IsAdOpen()) return;
  const OverlayLayout layout = LayoutFor(painter);
  const float s = layout.scale;

  DrawOverlayCard(painter, layout);
  const Rect& p = layout.panel;
  const float line = p.height / 8;
  DrawOverlayText(painter, showing_ == Kind::Rewarded ? "Rewarded" : "Interstitial",
                  {p.x, p.y + line * 0.5f, p.width, line}, 30, s, kMutedText);
  DrawOverlayText(painter, "SAMPLE AD", {p.x, p.y + line * 1.5f, p.width, line * 2}, 80, s,
                  kTitleText);
  DrawOverlayText(painter, "Ads appear here in the phone version",
                  {p.x + 20 * s, p.y + line * 3.75f, p.width - 40 * s, line}, 30, s,
                  Color::White());
  const int seconds = static_cast<int>(std::ceil(remaining_ - kTimeEpsilon));
  std::string countdown;
  if (showing_ == Kind::Rewarded) {
    countdown = "Reward in " + std::to_string(seconds);
  } else {
    countdown = remaining_ > 0 ? "Close in " + std::to_string(seconds) : "You can close this ad";
  }
  DrawOverlayText(painter, countdown, {p.x, p.y + line * 5.5f, p.width, line}, 44, s,
                  Color::White());
  if (IsClosable()) DrawCloseButton(painter, layout);
}

}  // namespace engine
