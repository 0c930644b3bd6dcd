// The capsule panel: one button that first buys a draw (100 coins) and, once the prize is shown,
// closes the panel by restarting the game, which then wears the prize. While a capsule opens the
// button is hidden and the panel's camera stops drawing the machine's decoration. Before a draw a
// close button leaves the machine unpaid, back to the screen it was opened from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {
class Camera;
class Image;
class Text;
}  // namespace engine

namespace game {

class GachaDirection;

class GachaUICtr : public engine::Component {
 public:
  enum class BtnState { Open = 0, Close = 1 };

  static constexpr int kPrice = 100;
  // Layers 0, 1 and 5: the machine without its decoration.
  static constexpr std::uint32_t kOpeningCullingMask = 35;
  static constexpr float kRestartDelay = 0.5f;
  static constexpr float kNewMarkFade = 0.4f;

  // Button operation: buys and starts a draw, or closes the panel after the reveal.
  void Btn_BoxOpenClose();
  // Button operation: leaves the machine before a draw (hides the panel, tells onClosed).
  void Btn_GachaClose();
  // The back key: before a draw as the close button, after the reveal as the panel's button;
  // while a capsule opens, nothing.
  void Back();
  // Called through GachaDirection::OpenAfterAction when the prize is revealed.
  void OpenCallBack(bool newItem, const std::string& itemName);

  BtnState State() const { return _btnState; }

  // Designer-set.
  engine::Ref<GachaDirection> _gachaDirection;
  engine::Ref<engine::GameObject> _btn;
  engine::Ref<engine::GameObject> _btnOpen;
  engine::Ref<engine::GameObject> _btnClose;
  engine::Ref<engine::Image> _newMark;
  engine::Ref<engine::Camera> _staticCamera;
  // The way out before a draw, hidden from the draw on.
  engine::Ref<engine::GameObject> _closeBtn;
  // Told when the machine is left before a draw, so the screen under it offers it again.
  std::function<void()> onClosed;
  // The open face's picture and price, which show whether a draw can be afforded, and the
  // balance shown on the panel (each may be absent).
  engine::Ref<engine::Image> _btnOpenImage;
  engine::Ref<engine::Text> _priceText;
  engine::Ref<engine::Text> _coinText;
  // Names the prize at the reveal (may be absent).
  engine::Ref<engine::Text> _prizeName;
  engine::Color affordableTint = engine::Color::White();
  engine::Color unaffordableTint = engine::Color::White();
  engine::Color priceColour = engine::Color::White();
  engine::Color unaffordablePriceColour = engine::Color::White();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanAfford() const;
  // The open face and the balance text follow the balance.
  void ShowBalance(int coins);

  BtnState _btnState = BtnState::Open;
  engine::SubscriptionId coinsSubscription_ = 0;
};

}  // namespace game
