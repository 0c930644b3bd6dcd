// The coin balance: loaded when the scene starts, saved at once on every change, and announced
// through CoinsUpdated.
#pragma once

#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace game {

class CoinManager : public engine::Component, public engine::SingleInstance<CoinManager> {
 public:
  static constexpr const char* PPK_COINS = "MRLO_COINS";
  // What this manager saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{PPK_COINS, SavedType::Int}};

  // Raised after the balance is loaded or changed.
  static engine::Event<int>& CoinsUpdated();

  int Coins() const { return _coins; }
  // Balance loaded, CoinsUpdated raised.
  void Reset();
  // Both stop at INT_MAX / INT_MIN rather than overflow.
  void AddCoins(int amount);
  // Does not look at the balance: it may go below zero.
  void RemoveCoins(int amount);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetCoins(int coins);

  int _coins = 0;
};

}  // namespace game
