#include "collection/GachaUICtr.h"

#include <string>

#include "collection/GachaDirection.h"
#include "collection/ItemCaption.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void GachaUICtr::OnEnable() {
  if (GachaDirection* direction = _gachaDirection.get()) direction->gameObject().SetActive(true);
  engine::SetActiveIfAlive(_btnOpen, true);
  engine::SetActiveIfAlive(_btnClose, false);
  engine::SetActiveIfAlive(_closeBtn, _btnState == BtnState::Open);
  if (engine::Image* mark = _newMark.get()) mark->gameObject().SetActive(false);
  if (engine::Text* name = _prizeName.get()) name->gameObject().SetActive(false);
  coinsSubscription_ =
      CoinManager::CoinsUpdated().Subscribe([this](int coins) { ShowBalance(coins); });
  const CoinManager* coins = CoinManager::Instance();
  ShowBalance(coins ? coins->ShownCoins() : 0);
}

void GachaUICtr::OnDisable() {
  // The handler captures this, so it must not stay subscribed once the panel is disabled.
  CoinManager::CoinsUpdated().Unsubscribe(coinsSubscription_);
  coinsSubscription_ = 0;
}

bool GachaUICtr::CanAfford() const {
  const CoinManager* coins = CoinManager::Instance();
  return coins && coins->Coins() >= kPrice;
}

void GachaUICtr::ShowBalance(int coins) {
  // The price itself is enough: 100 coins can pay, 99 cannot.
  const bool affordable = coins >= kPrice;
  if (engine::Image* face = _btnOpenImage.get()) {
    face->color = affordable ? affordableTint : unaffordableTint;
  }
  if (engine::Text* price = _priceText.get()) {
    price->color = affordable ? priceColour : unaffordablePriceColour;
  }
  if (engine::Text* balance = _coinText.get()) balance->text = std::to_string(coins);
}

void GachaUICtr::Btn_BoxOpenClose() {
  if (_btnState == BtnState::Close) {
    if (GameManager* game = GameManager::Instance()) game->RestartGame(kRestartDelay);
    return;
  }
  // A draw the player cannot pay for does nothing: the open face already shows it greyed.
  if (!CanAfford()) return;
  if (engine::Camera* camera = _staticCamera.get()) camera->cullingMask = kOpeningCullingMask;
  _btnState = BtnState::Close;
  // The price and the prize are one commit: a draw is decided when it is paid for.
  engine::SaveStore::Batch purchase(app().saveStore());
  CoinManager::Required().RemoveCoins(kPrice);
  engine::SetActiveIfAlive(_btn, false);
  engine::SetActiveIfAlive(_closeBtn, false);
  if (GachaDirection* direction = _gachaDirection.get()) {
    direction->BoxOpen();
    direction->OpenAfterAction = [this](bool newItem, const std::string& itemName) {
      OpenCallBack(newItem, itemName);
    };
  }
  if (engine::Image* mark = _newMark.get()) mark->color.a = 0;
}

void GachaUICtr::Btn_GachaClose() {
  // Paid for, the draw is the player's: the machine is left by the restart that wears the prize.
  if (_btnState != BtnState::Open) return;
  gameObject().SetActive(false);
  if (onClosed) onClosed();
}

void GachaUICtr::Back() {
  if (_btnState == BtnState::Open) {
    Btn_GachaClose();
    return;
  }
  // The panel's button is hidden while the capsule opens and back once the prize is shown.
  const engine::GameObject* button = _btn.get();
  if (button && button->IsActiveInHierarchy()) Btn_BoxOpenClose();
}

void GachaUICtr::OpenCallBack(bool newItem, const std::string& itemName) {
  engine::SetActiveIfAlive(_btnOpen, false);
  engine::SetActiveIfAlive(_btnClose, true);
  engine::SetActiveIfAlive(_btn, true);
  if (engine::Text* name = _prizeName.get()) {
    WriteCaption(*name, PrizeCaption(itemName, newItem));
    name->gameObject().SetActive(true);
  }
  engine::Image* mark = _newMark.get();
  if (!newItem || !mark) return;
  mark->gameObject().SetActive(true);
  engine::Tweens::Float(
      mark->gameObject(), [mark] { return mark->color.a; }, [mark](float a) { mark->color.a = a; },
      1, kNewMarkFade);
}

}  // namespace game
