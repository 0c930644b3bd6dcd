// The coin balance: loaded when the scene starts, saved at once on every change, and announced
// through CoinsUpdated. A gift's coins may be stored before they are shown: the stored balance
// holds them from the moment they are owed, while the shown balance (the one CoinsUpdated
// announces) takes them when the gift's animation counts them up.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"

namespace game {

class CoinManager : public engine::Component, public engine::SingleInstance<CoinManager> {
 public:
  static constexpr const char* PPK_COINS = "MRLO_COINS";

  // Raised with the shown balance after the balance is loaded or changed.
  static engine::Event<int>& CoinsUpdated();

  // The stored balance: what the wallet holds and what a price is checked against.
  int Coins() const { return _coins; }
  // The balance on screen: the stored one less the coins stored but not yet shown.
  int ShownCoins() const;
  // Balance loaded, CoinsUpdated raised.
  void Reset();
  // Both stop at INT_MAX / INT_MIN rather than overflow.
  void AddCoins(int amount);
  // Does not look at the balance: it may go below zero.
  void RemoveCoins(int amount);
  // Stores `amount` more at once but leaves it off the shown balance until ShowAddedCoins.
  void AddCoinsShownLater(int amount);
  // Shows up to `amount` of the coins stored by AddCoinsShownLater.
  void ShowAddedCoins(int amount);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetCoins(int coins);

  int _coins = 0;
  int unshown_ = 0;  // stored but not yet shown; 0 <= unshown_
};

}  // namespace game
