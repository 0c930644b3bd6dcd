#include "core/CoinManager.h"

#include <algorithm>

#include "core/ValueEvent.h"
#include "engine/Application.h"
#include "engine/SaturatingInt.h"

namespace game {
namespace {

ValueEvent g_coinsUpdated(EventWithEmptyHandler);

}  // namespace

engine::Event<int>& CoinManager::CoinsUpdated() {
  return *g_coinsUpdated;
}

void CoinManager::Awake() {
  ClaimInstance(this);
}

void CoinManager::OnDestroy() {
  ReleaseInstance(this);
}

void CoinManager::Start() {
  Reset();
}

void CoinManager::Reset() {
  _coins = app().saveStore().LoadInt(PPK_COINS, 0);
  unshown_ = 0;
  CoinsUpdated().Raise(_coins);
}

int CoinManager::ShownCoins() const {
  return engine::SaturatingSub(_coins, unshown_);
}

// The balance stops at the ends of int's range: a full wallet stays full, a deep debt stays
// deep, and neither wraps round to the other side.
void CoinManager::AddCoins(int amount) {
  SetCoins(engine::SaturatingAdd(_coins, amount));
}

void CoinManager::RemoveCoins(int amount) {
  SetCoins(engine::SaturatingSub(_coins, amount));
}

// Only what the balance really gained waits to be shown: a full wallet gains less than asked.
void CoinManager::AddCoinsShownLater(int amount) {
  const int before = _coins;
  _coins = engine::SaturatingAdd(_coins, amount);
  app().saveStore().SaveInt(PPK_COINS, _coins);
  unshown_ = engine::SaturatingAdd(unshown_, std::max(0, engine::SaturatingSub(_coins, before)));
}

void CoinManager::ShowAddedCoins(int amount) {
  unshown_ -= std::clamp(amount, 0, unshown_);
  CoinsUpdated().Raise(ShownCoins());
}

void CoinManager::SetCoins(int coins) {
  _coins = coins;
  app().saveStore().SaveInt(PPK_COINS, _coins);
  CoinsUpdated().Raise(ShownCoins());
}

}  // namespace game
