#include "screens/GameOverUICtr.h"

#include "collection/GachaUICtr.h"
#include "core/CoinManager.h"

namespace game {

void GameOverUICtr::OnEnable() {
  const CoinManager* coins = CoinManager::Instance();
  const bool affordable = coins && coins->Coins() >= GachaUICtr::kPrice;
  if (engine::GameObject* button = _itemGetBtn.get()) button->SetActive(affordable);
  if (engine::GameObject* panel = _gachaUI.get()) panel->SetActive(false);
}

void GameOverUICtr::Btn_GachaUI() {
  if (engine::GameObject* button = _itemGetBtn.get()) button->SetActive(false);
  if (engine::GameObject* panel = _gachaUI.get()) panel->SetActive(true);
}

}  // namespace game
