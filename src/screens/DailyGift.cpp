/*
 * Shows a gift button while a daily reward is due and pays the reward through a panel. Start-up
 * and activation set the button from one test, which the press repeats before it draws an amount
 * and moves the timer.
 */
#include "screens/DailyGift.h"

#include "engine/Application.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"
#include "screens/RewardUIController.h"

namespace game {

void DailyGift::Start() {
  ShowIfOffered();
}

void DailyGift::OnEnable() {
  ShowIfOffered();
}

void DailyGift::ShowIfOffered() {
  if (engine::GameObject* button = _giftBtn.get()) button->SetActive(IsOffered());
}

bool DailyGift::IsOffered() const {
  const DailyRewardController* daily = DailyRewardController::Instance();
  return daily && daily->CanRewardNow() &&
         app().saveStore().LoadBool(GameOverUICtr::kBeginnerCoinKey, false);
}

void DailyGift::Btn_DailyGift() {
  RewardUIController* panel = _rewardUI.get();
  DailyRewardController* daily = DailyRewardController::Instance();
  // IsOffered() is false without a controller, so daily is not null past this line.
  if (!panel || !IsOffered()) return;
  const int amount = daily->DrawRewardAmount(app().random());
  // Storing the new time makes IsOffered() false while the interval is positive, so a repeated
  // press draws nothing.
  daily->ResetNextRewardTime();
  if (engine::GameObject* button = _giftBtn.get()) button->SetActive(false);
  panel->gameObject().SetActive(true);
  panel->Reward(amount);
}

}  // namespace game
