#include "core/CoinManager.h"

#include "engine/Application.h"
#include "core/ValueEvent.h"

namespace game {
namespace {

ValueEvent g_coinsUpdated(EventWithEmptyHandler);

}  // namespace

engine::Event<int>& CoinManager::CoinsUpdated() { return *g_coinsUpdated; }

void CoinManager::Awake() { ClaimInstance(this); }

void CoinManager::OnDestroy() { ReleaseInstance(this); }

void CoinManager::Start() { Reset(); }

void CoinManager::Reset() {
  _coins = app().saveStore().LoadInt(PPK_COINS, 0);
  CoinsUpdated().Raise(_coins);
}

void CoinManager::AddCoins(int amount) { SetCoins(_coins + amount); }

void CoinManager::RemoveCoins(int amount) { SetCoins(_coins - amount); }

void CoinManager::SetCoins(int coins) {
  _coins = coins;
  app().saveStore().SaveInt(PPK_COINS, _coins);
  CoinsUpdated().Raise(_coins);
}

}  // namespace game
