#include "core/OwedCoins.h"

#include "core/CoinManager.h"

namespace game {

void OwedCoins::Store(int amount) {
  Show();
  if (CoinManager* coins = CoinManager::Instance()) {
    coins->AddCoinsShownLater(amount);
    amount_ = amount;
  }
}

void OwedCoins::Show() {
  if (amount_ == 0) return;
  if (CoinManager* coins = CoinManager::Instance()) coins->ShowAddedCoins(amount_);
  amount_ = 0;
}

}  // namespace game
