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

void DailyGift::Update() {
  sinceCheck_ += app().time().unscaledDeltaTime();
  if (sinceCheck_ < kDueCheckSeconds) return;
  ShowIfOffered();
}

void DailyGift::ShowIfOffered() {
  sinceCheck_ = 0;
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
  // A panel still busy with a reward would refuse this one, after the timer had moved on.
  if (!panel || panel->IsRewarding() || !IsOffered()) return;
  const int amount = daily->DrawRewardAmount(app().random());
  // The reward and the next reward time are one commit: the panel stores the coins as it starts.
  engine::SaveStore::Batch claim(app().saveStore());
  daily->ResetNextRewardTime();
  if (engine::GameObject* button = _giftBtn.get()) button->SetActive(false);
  panel->gameObject().SetActive(true);
  panel->Reward(amount);
}

}  // namespace game
