#include "core/CoinManager.h"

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
  CoinsUpdated().Raise(_coins);
}

// The balance stops at the ends of int's range: a full wallet stays full, a deep debt stays
// deep, and neither wraps round to the other side.
void CoinManager::AddCoins(int amount) {
  SetCoins(engine::SaturatingAdd(_coins, amount));
}

void CoinManager::RemoveCoins(int amount) {
  SetCoins(engine::SaturatingSub(_coins, amount));
}

void CoinManager::SetCoins(int coins) {
  _coins = coins;
  app().saveStore().SaveInt(PPK_COINS, _coins);
  CoinsUpdated().Raise(_coins);
}

}  // namespace game
