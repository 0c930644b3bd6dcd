// Sample ads for the desktop build: full-screen overlays plainly marked as samples, with the
// timing of real ones. A rewarded ad pays out when its 5 s countdown (real time) ends; closing
// it earlier (the "×" or the back key) pays nothing. An interstitial can be closed after 3 s.
// The banner is a strip at the top or bottom of the screen.
#pragma once

#include "engine/Screen.h"
#include "engine/services/Ads.h"
#include "engine/services/ServiceOverlay.h"

namespace engine {

class Application;
class Painter;

class DesktopAds final : public Ads {
 public:
  static constexpr double kRewardedSeconds = 5;
  static constexpr double kInterstitialSeconds = 3;

  void ShowBanner(BannerPosition position) override;
  void HideBanner() override;
  bool IsBannerShowing() const override { return bannerShown_; }
  // Sample ads are always ready.
  bool IsInterstitialReady() const override { return true; }
  void ShowInterstitial() override;
  bool IsRewardedReady() const override { return true; }
  void ShowRewarded() override;

  // A full-screen ad is showing.
  bool IsAdOpen() const { return showing_ != Kind::None; }
  // Runs the countdown by the frame's real (unscaled) time and raises the ad's events. With
  // `takesInput` the close button and the back key work; true when this frame's input closed the
  // ad.
  // It also notes the screen's safe area, where the banner goes.
  bool Update(Application& app, bool takesInput);
  // The banner lies under every other overlay, the full-screen ad over all of them.
  void DrawBanner(Painter& painter) const;
  void DrawAd(Painter& painter) const;

 private:
  enum class Kind { None, Interstitial, Rewarded };

  double Length() const;
  bool IsClosable() const;
  void Close(bool completed);
  OverlayLayout LayoutFor(const Painter& painter) const;

  Kind showing_ = Kind::None;
  double elapsed_ = 0;    // real seconds of the frames updated since Show
  double remaining_ = 0;  // seconds left on the countdown
  OverlayPointer pointer_;
  Screen screen_;  // as last updated
  bool bannerShown_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
};

}  // namespace engine
