// Asks the player to rate the game in the store, at the pace of one of two rule sets: by games
// played or by days since the first start. Counts every entry into play, remembers the install
// time, and 3 s after a game over asks the store's review prompt when a request is due.
#pragma once

#include "core/GameState.h"
#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/SaveStore.h"
#include "engine/SingleInstance.h"

namespace game {

enum class RequestMode { GameBased = 0, TimeBased = 1 };

class RatingRequester : public engine::Component, public engine::SingleInstance<RatingRequester> {
 public:
  static constexpr const char* GAMES_PLAYED_PPK = "MRLO_GAMES_PLAYED";
  static constexpr const char* INSTALL_TIMESTAMP_PPK = "MRLO_INSTALL_TIMESTAMP";
  static constexpr const char* LAST_REQUEST_GAMES_PLAYED_PPK = "MRLO_LAST_REQUEST_GAMES_PLAYED";
  static constexpr const char* LAST_REQUEST_TIME_PPK = "MRLO_LAST_REQUEST_TIME";
  // What this requester saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{GAMES_PLAYED_PPK, SavedType::Int},
                                            {INSTALL_TIMESTAMP_PPK, SavedType::DateTime},
                                            {LAST_REQUEST_GAMES_PLAYED_PPK, SavedType::Int},
                                            {LAST_REQUEST_TIME_PPK, SavedType::DateTime}};
  // Read back for a key never stored: no last request (games), and the "never" date.
  static constexpr int kNoLastRequestGames = -9999;
  static engine::SaveStore::DateTime Epoch() { return engine::SaveStore::DateTime{}; }

  // Games started since installation (absent = 0).
  int GetGamesPlayed() const;
  void SetGamesPlayed(int games);
  // The stored install time, or now when absent.
  engine::SaveStore::DateTime GetInstallTime() const;
  // The review service allows it and the rule set of requestMode says a request is due.
  bool CanRequestNow() const;
  // Waits `delay` seconds of game time, asks for the rating and records the request.
  engine::Routine MakeRatingRequest(float delay);
  void GameManager_GameStateChanged(GameState newState, GameState oldState);

  // Designer-set.
  RequestMode requestMode = RequestMode::GameBased;
  int gamesPlayedAfterInstall = 2;
  int gamesPlayedBetweenRequests = 10;
  int daysAfterInstall = 14;
  int daysBetweenRequests = 14;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static constexpr float kRequestDelay = 3.0f;  // seconds after the game over

  // Whole days from `since` to now, truncated towards zero.
  long WholeDaysSince(engine::SaveStore::DateTime since) const;

  engine::SubscriptionId stateSubscription_ = 0;
};

}  // namespace game
