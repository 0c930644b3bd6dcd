#include "screens/CoinGetUICtr.h"

#include <string>

#include "core/CoinManager.h"
#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "screens/CoinDirection.h"
#include "services/AdDisplayer.h"

namespace game {
namespace {

// The pop-up's odd depth of 4 is the designers' and does nothing on a flat screen.
constexpr engine::Vec3 kPopScale{1.4f, 1.4f, 4};
constexpr engine::Vec3 kRestScale{1, 1, 1};
constexpr float kShowGrow = 0.5f;
constexpr float kShowHold = 1;
constexpr float kDoubleDelay = 1;
constexpr float kDoubleGrow = 0.3f;
constexpr float kDoubleHold = 0.5f;
constexpr float kShrink = 0.2f;
constexpr int kDefaultAdCoins = 50;

}  // namespace

engine::Text* CoinGetUICtr::AmountText() const {
  engine::GameObject* display = _coinNum.get();
  return display ? display->GetComponentInChildren<engine::Text>() : nullptr;
}

void CoinGetUICtr::ShowInit(int coinAmount, bool adsExist) {
  KillSequences();
  DropAdSubscription();
  doubled_ = false;
  engine::SetActiveIfAlive(_closeBtn, false);
  engine::SetActiveIfAlive(_adsMultiBtn, false);
  engine::SetActiveIfAlive(_coinNum, false);
  if (coinAmount == 0) {
    const AdDisplayer* ads = AdDisplayer::Instance();
    coinAmount = ads ? ads->constantCoins : kDefaultAdCoins;
  }
  _getCoinNum = coinAmount;
  // The gift is the player's from now: stored at once, shown when the box has opened.
  owed_.Store(_getCoinNum);
  if (engine::Text* text = AmountText()) text->text = std::to_string(_getCoinNum);
  if (engine::GameObject* display = _coinNum.get()) display->transform().SetLocalScale(kRestScale);

  if (CoinDirection* direction = _coinDirection.get()) {
    direction->gameObject().SetActive(true);
    if (auto* animator = direction->gameObject().GetComponent<engine::Animator>()) {
      animator->Play("Empty");
    }
  }

  showSequence_ = engine::Tweens::NewSequence(app());
  showSequence_->SetLink(gameObject());
  showSequence_->AppendInterval(kGiftSeconds);
  showSequence_->AppendCallback([this, adsExist] { UIShow(adsExist); });
  if (engine::GameObject* display = _coinNum.get()) {
    showSequence_->Append(engine::Tweens::Scale(display->transform(), kPopScale, kShowGrow));
    showSequence_->AppendInterval(kShowHold);
    showSequence_->Append(engine::Tweens::Scale(display->transform(), kRestScale, kShrink));
  }
}

void CoinGetUICtr::UIShow(bool ads) {
  owed_.Show();
  engine::SetActiveIfAlive(_closeBtn, true);
  if (ads) engine::SetActiveIfAlive(_adsMultiBtn, true);
  engine::SetActiveIfAlive(_coinNum, true);
}

void CoinGetUICtr::Btn_UIClose() {
  gameObject().SetActive(false);
}

void CoinGetUICtr::Back() {
  const engine::GameObject* close = _closeBtn.get();
  if (close && close->IsActiveInHierarchy()) Btn_UIClose();
}

void CoinGetUICtr::Btn_MultiCoin() {
  engine::SetActiveIfAlive(_adsMultiBtn, false);
  // The amount disappears during the ad and returns, already doubled, from the callback in
  // doubleSequence_.
  engine::SetActiveIfAlive(_coinNum, false);
  AdDisplayer* ads = AdDisplayer::Instance();
  if (!ads || doubled_) return;
  // The subscription is set up before the ad is shown, so a completion cannot arrive ahead of its
  // listener.
  adRequest_.Begin(AdDisplayer::CompleteRewardedAdToEarnCoins(),
                   [this] { OnCompRewardedAdCoins(); });
  ads->ShowRewardedAdToEarnCoins();
}

// For a gift of 50, UIShow has already added 50; this adds another 50 and the display reads 100.
// _getCoinNum itself stays 50, so GiftAmount still reports the single gift.
void CoinGetUICtr::OnCompRewardedAdCoins() {
  DropAdSubscription();
  if (doubled_) return;
  // Set before the coins are added, so a second completion for this gift returns early.
  doubled_ = true;
  if (CoinManager* coins = CoinManager::Instance()) coins->AddCoins(_getCoinNum);
  if (engine::Text* text = AmountText()) text->text = std::to_string(2 * _getCoinNum);
  if (CoinDirection* direction = _coinDirection.get()) direction->AdsMultiCoinBurst();

  if (doubleSequence_) doubleSequence_->Kill();
  doubleSequence_ = engine::Tweens::NewSequence(app());
  doubleSequence_->SetLink(gameObject());
  // The 1 s delay leaves time for the triple burst, whose last part starts at 0.4 s, before the
  // number reappears.
  doubleSequence_->AppendInterval(kDoubleDelay);
  doubleSequence_->AppendCallback([this] { engine::SetActiveIfAlive(_coinNum, true); });
  if (engine::GameObject* display = _coinNum.get()) {
    doubleSequence_->Append(engine::Tweens::Scale(display->transform(), kPopScale, kDoubleGrow));
    doubleSequence_->AppendInterval(kDoubleHold);
    doubleSequence_->Append(engine::Tweens::Scale(display->transform(), kRestScale, kShrink));
  }
}

// A closed screen is done with its gift: a pending ad may no longer double it, and the
// presentation does not run on unseen.
void CoinGetUICtr::OnDisable() {
  DropAdSubscription();
  KillSequences();
  owed_.Show();
}

void CoinGetUICtr::OnDestroy() {
  DropAdSubscription();
}

void CoinGetUICtr::DropAdSubscription() {
  adRequest_.Drop();
}

// Safe to repeat: the pointers are cleared after the kill, so a second call finds nothing to do.
void CoinGetUICtr::KillSequences() {
  if (showSequence_) showSequence_->Kill();
  if (doubleSequence_) doubleSequence_->Kill();
  showSequence_.reset();
  doubleSequence_.reset();
}

}  // namespace game
