// When ads are shown: a banner while the game runs, an interstitial after every few game overs,
// and rewarded ads on request for a continue or for coins, whose completion it relays to the
// screen that asked. At most one rewarded request is pending, of one purpose: a new request, a
// skipped or failed ad, or a scene reload drops it, so a later ad can never answer it.
#pragma once

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"

namespace game {

class AdDisplayer : public engine::Component, public engine::SingleInstance<AdDisplayer> {
 public:
  enum class BannerAdPos { Top = 0, Bottom = 1 };
  enum class RewardPurpose { None, ContinueGame, EarnCoins };

  // A rewarded ad requested for that purpose was watched to the end. Class-level.
  static engine::Event<>& CompleteRewardedAdToContinueGame();
  static engine::Event<>& CompleteRewardedAdToEarnCoins();
  // Game overs since the last interstitial; class-level, so it survives reloads.
  static int& gameCount();

  bool CanShowRewardedAd() const;
  void ShowRewardedAdToContinueGame();
  void ShowRewardedAdToEarnCoins();
  RewardPurpose PendingPurpose() const { return pending_; }

  // Designer-set.
  bool showBannerAd = true;
  BannerAdPos bannerAdPosition = BannerAdPos::Bottom;
  bool showInterstitialAd = true;
  int gamesPerInterstitial = 5;
  float showInterstitialDelay = 2.0f;  // seconds of game time after the game over
  int constantCoins = 50;              // coins for a rewarded ad watched for coins

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  engine::Routine ShowInterstitial(float delay);
  void Request(RewardPurpose purpose);
  void OnCompleteRewardedAd();
  void DropPending();

  RewardPurpose pending_ = RewardPurpose::None;
  engine::SubscriptionId completedSubscription_ = 0;
  engine::SubscriptionId closedSubscription_ = 0;
  engine::SubscriptionId stateSubscription_ = 0;
};

const char* RewardPurposeName(AdDisplayer::RewardPurpose purpose);

}  // namespace game
