#include "services/AdDisplayer.h"

#include <string>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/DiagnosticLog.h"
#include "engine/services/Ads.h"
#include "engine/services/Services.h"

namespace game {
namespace {

engine::ClassLevel<engine::Event<>> g_continueCompleted;
engine::ClassLevel<engine::Event<>> g_coinsCompleted;
engine::ClassLevel<int> g_gameCount(0);

}  // namespace

engine::Event<>& AdDisplayer::CompleteRewardedAdToContinueGame() {
  return *g_continueCompleted;
}
engine::Event<>& AdDisplayer::CompleteRewardedAdToEarnCoins() {
  return *g_coinsCompleted;
}
int& AdDisplayer::gameCount() {
  return *g_gameCount;
}

void AdDisplayer::Awake() {
  ClaimInstance(this);
}

void AdDisplayer::OnDestroy() {
  // The rewarded handlers capture this object, so they must leave the ad service before it is
  // destroyed. OnDisable does not remove them.
  DropPending();
  ReleaseInstance(this);
}

void AdDisplayer::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
}

void AdDisplayer::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
}

void AdDisplayer::Start() {
  if (!showBannerAd) return;
  app().services().ads().ShowBanner(bannerAdPosition == BannerAdPos::Top
                                        ? engine::BannerPosition::Top
                                        : engine::BannerPosition::Bottom);
}

void AdDisplayer::OnGameStateChanged(GameState newState, GameState) {
  if (newState != GameState::GameOver || !showInterstitialAd) return;
  ++gameCount();
  engine::LogDiagnostic("gameCount" + std::to_string(gameCount()));
  if (gameCount() >= gamesPerInterstitial && app().services().ads().IsInterstitialReady()) {
    StartRoutine(ShowInterstitial(showInterstitialDelay));
    gameCount() = 0;
  }
}

// Runs on this object: a reload during the delay ends it with nothing shown.
engine::Routine AdDisplayer::ShowInterstitial(float delay) {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  app().services().ads().ShowInterstitial();
}

bool AdDisplayer::CanShowRewardedAd() const {
  return app().services().ads().IsRewardedReady();
}

void AdDisplayer::ShowRewardedAdToContinueGame() {
  Request(RewardPurpose::ContinueGame);
}

void AdDisplayer::ShowRewardedAdToEarnCoins() {
  Request(RewardPurpose::EarnCoins);
}

void AdDisplayer::Request(RewardPurpose purpose) {
  // Comes before DropPending, so a request made while no ad is ready leaves an earlier pending one
  // in place.
  if (!CanShowRewardedAd()) return;
  DropPending();
  engine::Ads& ads = app().services().ads();
  // The purpose and both subscriptions are set before ShowRewarded, so that even an event raised
  // during that call finds them ready.
  pending_ = purpose;
  completedSubscription_ = ads.onRewardedCompleted.Subscribe([this] { OnCompleteRewardedAd(); });
  // Skipped or failed: no reward, and nothing left for a later ad to answer.
  closedSubscription_ = ads.onRewardedClosed.Subscribe([this] { DropPending(); });
  ads.ShowRewarded();
}

void AdDisplayer::OnCompleteRewardedAd() {
  // Copied first because DropPending resets it to None. Dropping before the event is raised also
  // lets a listener request another ad at once without that new request being cleared here.
  const RewardPurpose purpose = pending_;
  DropPending();
  engine::Event<>& done = purpose == RewardPurpose::ContinueGame
                              ? CompleteRewardedAdToContinueGame()
                              : CompleteRewardedAdToEarnCoins();
  if (purpose != RewardPurpose::None && done.HasSubscribers()) done.Raise();
}

void AdDisplayer::DropPending() {
  engine::Ads& ads = app().services().ads();
  ads.onRewardedCompleted.Unsubscribe(completedSubscription_);
  ads.onRewardedClosed.Unsubscribe(closedSubscription_);
  completedSubscription_ = closedSubscription_ = 0;
  pending_ = RewardPurpose::None;
}

const char* RewardPurposeName(AdDisplayer::RewardPurpose purpose) {
  switch (purpose) {
    case AdDisplayer::RewardPurpose::ContinueGame:
      return "ContinueGame";
    case AdDisplayer::RewardPurpose::EarnCoins:
      return "EarnCoins";
    case AdDisplayer::RewardPurpose::None:
      break;
  }
  return "None";
}

}  // namespace game
