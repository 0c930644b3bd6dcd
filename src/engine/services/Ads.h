// Advertising as a mobile game uses it: a banner strip, interstitials between games and rewarded
// ads that pay out only when watched to the end. Every event is raised from Services::Update, on
// the main thread inside an application frame, never from the call that showed the ad.
#pragma once

#include "engine/Event.h"

namespace engine {

enum class BannerPosition { Top, Bottom };

class Ads {
 public:
  virtual ~Ads() = default;

  // The banner stays until hidden; showing it again moves it to the new position.
  virtual void ShowBanner(BannerPosition position) = 0;
  virtual void HideBanner() = 0;
  virtual bool IsBannerShowing() const = 0;

  // Show does nothing when no ad is ready, or while another full-screen ad is showing.
  virtual bool IsInterstitialReady() const = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool IsRewardedReady() const = 0;
  virtual void ShowRewarded() = 0;

  // One of the two ends each rewarded ad that was shown: watched to the end, or closed early
  // (no reward).
  Event<> onRewardedCompleted;
  Event<> onRewardedClosed;
  // An interstitial that was shown has been closed.
  Event<> onInterstitialClosed;
};

}  // namespace engine
