#include "services/RatingRequester.h"

#include <chrono>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/SaturatingInt.h"
#include "engine/SaturatingTime.h"
#include "engine/services/Services.h"
#include "engine/services/StoreReview.h"
#include "services/Utilities.h"

namespace game {

void RatingRequester::Awake() {
  ClaimInstance(this);
}

void RatingRequester::OnDestroy() {
  ReleaseInstance(this);
}

void RatingRequester::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { GameManager_GameStateChanged(next, old); });
}

void RatingRequester::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
}

// The 1970 marker means the install time was never stored: this is the first start.
void RatingRequester::Start() {
  if (Utilities::GetTime(app(), INSTALL_TIMESTAMP_PPK, Epoch()) == Epoch()) {
    Utilities::StoreTime(app(), INSTALL_TIMESTAMP_PPK, app().localClock().Now());
  }
}

int RatingRequester::GetGamesPlayed() const {
  return app().saveStore().LoadInt(GAMES_PLAYED_PPK, 0);
}

void RatingRequester::SetGamesPlayed(int games) {
  app().saveStore().SaveInt(GAMES_PLAYED_PPK, games);
}

engine::SaveStore::DateTime RatingRequester::GetInstallTime() const {
  // Falling back to now makes a missing install time count as 0 days, so the install wait is not
  // met by mistake.
  return Utilities::GetTime(app(), INSTALL_TIMESTAMP_PPK, app().localClock().Now());
}

long RatingRequester::WholeDaysSince(engine::SaveStore::DateTime since) const {
  using Days = std::chrono::duration<long, std::ratio<86400>>;
  // Saturating: a saved date and a clock set centuries apart must not overflow.
  return std::chrono::duration_cast<Days>(
             engine::SaturatingDifference(app().localClock().Now(), since))
      .count();
}

bool RatingRequester::CanRequestNow() const {
  if (!app().services().storeReview().CanRequestReview()) return false;
  if (requestMode == RequestMode::GameBased) {
    const int games = GetGamesPlayed();
    if (games < gamesPlayedAfterInstall) return false;
    const int last = app().saveStore().LoadInt(LAST_REQUEST_GAMES_PLAYED_PPK, kNoLastRequestGames);
    // With no earlier request, 2 games give 2 + 9999 = 10001, so the first request waits only for
    // gamesPlayedAfterInstall. After a request at 2 games the next is due at 12.
    return static_cast<long>(games) - last >= gamesPlayedBetweenRequests;
  }
  if (WholeDaysSince(GetInstallTime()) < daysAfterInstall) return false;
  // A request never made reads as the 1970 date, many thousands of days ago, so only the install
  // wait applies to it.
  return WholeDaysSince(Utilities::GetTime(app(), LAST_REQUEST_TIME_PPK, Epoch())) >=
         daysBetweenRequests;
}

// Runs on this object: a reload during the wait ends it before anything is asked or recorded.
engine::Routine RatingRequester::MakeRatingRequest(float delay) {
  co_await engine::WaitSeconds{delay};
  app().services().storeReview().RequestReview();
  if (requestMode == RequestMode::GameBased) {
    // The count is read after the wait, so a game started in the meantime is included.
    app().saveStore().SaveInt(LAST_REQUEST_GAMES_PLAYED_PPK, GetGamesPlayed());
  } else {
    Utilities::StoreTime(app(), LAST_REQUEST_TIME_PPK, app().localClock().Now());
  }
}

void RatingRequester::GameManager_GameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    // Saturating keeps the count at the int limit instead of overflowing.
    SetGamesPlayed(engine::SaturatingAdd(GetGamesPlayed(), 1));
  } else if (newState == GameState::GameOver && CanRequestNow()) {
    StartRoutine(MakeRatingRequest(kRequestDelay));
  }
}

}  // namespace game
