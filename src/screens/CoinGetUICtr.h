// The coin reward screen: the gift is stored when the screen opens, a gift box plays for 3 s,
// then the gift joins the shown balance and pops up, the close button shows and, where allowed, a
// button that doubles the gift for another rewarded ad. The ad's completion is followed through one
// held subscription, dropped when it arrives, when a new request replaces it and when the screen
// closes or goes, so a gift is doubled at most once and a gone screen is never called.
#pragma once

#include "core/OwedCoins.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/tween/Sequence.h"
#include "screens/RewardedRequest.h"

namespace engine {
class Text;
}

namespace game {

class CoinDirection;

class CoinGetUICtr : public engine::Component {
 public:
  static constexpr float kGiftSeconds = 3;

  // Starts the presentation of a gift of `coinAmount` (0: the advertising gift); `adsExist`
  // offers the double button.
  void ShowInit(int coinAmount, bool adsExist);
  // Shows the gift's coins in the balance (they are stored from ShowInit on) and reveals the
  // buttons.
  void UIShow(bool ads);
  // Button operations.
  void Btn_UIClose();
  void Btn_MultiCoin();
  void OnCompRewardedAdCoins();
  // The back key: closes as the close button does once the gift is credited and the button
  // shown; before that, nothing.
  void Back();

  int GiftAmount() const { return _getCoinNum; }
  // The number shown by the amount display.
  engine::Text* AmountText() const;

  // Designer-set.
  engine::Ref<CoinDirection> _coinDirection;
  engine::Ref<engine::GameObject> _closeBtn;
  engine::Ref<engine::GameObject> _adsMultiBtn;
  engine::Ref<engine::GameObject> _coinNum;

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void DropAdSubscription();
  void KillSequences();

  int _getCoinNum = 0;
  OwedCoins owed_;  // stored by ShowInit, shown at the credit or when the screen goes
  bool doubled_ = false;
  RewardedRequest adRequest_;
  engine::SequencePtr showSequence_;
  engine::SequencePtr doubleSequence_;
};

}  // namespace game
