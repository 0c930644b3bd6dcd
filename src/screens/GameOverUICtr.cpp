#include "screens/GameOverUICtr.h"

#include <chrono>
#include <cstdio>

#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "data/LangData.h"
#include "engine/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "screens/CoinGetUICtr.h"
#include "screens/DailyRewardController.h"
#include "screens/LangManager.h"
#include "services/AdDisplayer.h"

namespace game {
namespace {

constexpr float kCountStep = 1;
constexpr float kFadeAlpha = 0.5f;

void ShowText(const engine::Ref<engine::Text>& t, bool shown) {
  if (engine::Text* text = t.get()) text->gameObject().SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
  if (engine::Text* text = t.get()) text->text = value;
}

// The push button on the object itself, or the first among its children.
engine::Button* ButtonOf(const engine::Ref<engine::GameObject>& o) {
  engine::GameObject* object = o.get();
  if (!object) return nullptr;
  // A button on the object itself wins over one in its children; null means that neither exists.
  if (auto* own = object->GetComponent<engine::Button>()) return own;
  return object->GetComponentInChildren<engine::Button>();
}

// The language table's text of `key` in the chosen language; empty when it has none.
std::string LangText(const char* key) {
  const LangManager* lang = LangManager::Instance();
  if (!lang) return {};
  const auto it = lang->_landDic.find(key);
  return it == lang->_landDic.end() ? std::string() : it->second;
}

}  // namespace

std::string GameOverUICtr::RemainingCaption(long long secondsLeft) {
  // Hours and minutes of the time left, as the clock components: days and seconds dropped.
  if (secondsLeft < 0) secondsLeft = 0;
  // 21599 s gives 21599 / 3600 % 24 = 5 hours and 21599 / 60 % 60 = 59 minutes, so "05:59". 90000
  // s, which is 25 hours, gives "01:00".
  const long long hours = secondsLeft / 3600 % 24;
  const long long minutes = secondsLeft / 60 % 60;
  // After the remainders both values are below 60, so the caption needs five characters and the
  // closing zero.
  char caption[16];
  std::snprintf(caption, sizeof caption, "%02lld:%02lld", hours, minutes);
  return caption;
}

std::string GameOverUICtr::CountdownCaption(const std::string& pattern, const std::string& time) {
  return FillWording(pattern, time).value_or(time);
}

void GameOverUICtr::Awake() {
  // The best score as the scene started: the run beat it when its score is higher.
  bestAtLoad_ = app().saveStore().LoadInt(ScoreManager::HIGHSCORE, 0);
}

void GameOverUICtr::OnEnable() {
  // The group is built shown and hidden by the screen manager before the first frame; only a
  // showing at a game over sets the offers up (and draws from the game's random stream).
  const GameManager* game = GameManager::Instance();
  if (game && game->GetGameState() == GameState::GameOver) SetUp();
}

void GameOverUICtr::OnDisable() {
  DropCoinsSubscription();
  DropContinueSubscription();
}

void GameOverUICtr::OnDestroy() {
  DropCoinsSubscription();
  DropContinueSubscription();
}

void GameOverUICtr::SetUp() {
  // This only hides the continue button; nothing in this class shows it again.
  if (GameManager::GameCount() >= 1) engine::SetActiveIfAlive(_adsContinueBtn, false);
  const bool gift = app().saveStore().LoadBool(kBeginnerCoinKey, false);
  // The draw is 0 or 1 and picks one offer: 0 the item button, if the balance is at least 100, and
  // 1 the daily section. Without the beginner flag the daily section shows on a 0 as well, so both
  // offers can appear together.
  lastDraw_ = app().random().Range(0, 2);
  const CoinManager* coins = CoinManager::Instance();
  if (lastDraw_ == 0 && coins && coins->Coins() >= kCapsuleBalance)
    engine::SetActiveIfAlive(_itemGetBtn, true);
  if (lastDraw_ == 1 || !gift) DailyRewardSection();
  ShowResult();
}

void GameOverUICtr::DailyRewardSection() {
  engine::SetActiveIfAlive(_dailyRewardBtn, true);
  if (!hasOriginalRewardText_ && _dailyRewardText) {
    _originalRewardText = _dailyRewardText->text;
    hasOriginalRewardText_ = true;
  }
  const DailyRewardController* daily = DailyRewardController::Instance();
  if (!daily) return;
  engine::Button* button = ButtonOf(_dailyRewardBtn);
  if (daily->CanRewardNow()) {
    SetText(_dailyRewardText, _originalRewardText);
    if (button) button->interactable = true;
  } else {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(daily->TimeUntilReward());
    if (button) button->interactable = false;
    SetText(_dailyRewardText,
            CountdownCaption(LangText(kNextGiftKey), RemainingCaption(left.count())));
  }
}

void GameOverUICtr::ShowResult() {
  const ScoreManager* score = ScoreManager::Instance();
  if (!score) return;
  SetText(_scoreText, std::to_string(score->Score()));
  SetText(_bestText, std::to_string(score->HighScore()));
  const bool newBest = score->Score() > bestAtLoad_;
  engine::SetActiveIfAlive(_newBestMark, newBest);
  engine::SetActiveIfAlive(_bestHalf, !newBest);
}

void GameOverUICtr::Btn_GachaUI() {
  engine::SetActiveIfAlive(_itemGetBtn, false);
  engine::SetActiveIfAlive(_gachaUI, true);
}

void GameOverUICtr::Btn_AdsCoin() {
  engine::SetActiveIfAlive(_adsCoinBtn, false);
  AdDisplayer* ads = AdDisplayer::Instance();
  if (!ads) return;
  // The subscription comes before the request, so a completion raised during the call below is not
  // missed.
  coinsRequest_.Begin(AdDisplayer::CompleteRewardedAdToEarnCoins(),
                      [this] { OnCompleteRewardedAdToEarnCoins(); });
  ads->ShowRewardedAdToEarnCoins();
}

void GameOverUICtr::OnCompleteRewardedAdToEarnCoins() {
  DropCoinsSubscription();
  ShowCoinGetUI(0, false);
}

void GameOverUICtr::Btn_DailyReward() {
  DailyRewardController* daily = DailyRewardController::Instance();
  if (!daily || !daily->CanRewardNow()) return;
  // The gift is owed from the press: the coin reward screen stores it at once (and counts it up
  // on screen later), in one commit with the beginner flag and the next reward time.
  engine::SaveStore& store = app().saveStore();
  engine::SaveStore::Batch claim(store);
  int amount = kBeginnerCoins;
  if (store.LoadBool(kBeginnerCoinKey, false)) {
    amount = daily->DrawRewardAmount(app().random());
  } else {
    store.SaveBool(kBeginnerCoinKey, true);
    engine::SetActiveIfAlive(_itemGetBtn, true);
  }
  engine::SetActiveIfAlive(_dailyRewardBtn, false);
  ShowCoinGetUI(amount, true);
  daily->ResetNextRewardTime();
}

void GameOverUICtr::Ads_Continue() {
  AdDisplayer* ads = AdDisplayer::Instance();
  if (!ads) return;
  // A second press replaces the first request's subscription, so one completion continues once.
  continueRequest_.Begin(AdDisplayer::CompleteRewardedAdToContinueGame(),
                         [this] { OnCompleteRewardedAdToContinueGame(); });
  ads->ShowRewardedAdToContinueGame();
}

void GameOverUICtr::OnCompleteRewardedAdToContinueGame() {
  DropContinueSubscription();
  GameManager* game = GameManager::Instance();
  if (!game) return;
  game->ContinueGame();
  // Going inactive also drops both ad subscriptions through OnDisable().
  gameObject().SetActive(false);

  SetText(_reStartCountText, std::to_string(kCountFrom));
  if (engine::CanvasGroup* fade = _fadeCanvas.get()) {
    fade->alpha = kFadeAlpha;
    fade->gameObject().SetActive(true);
  }
  ShowText(_reStartCountText, true);

  // A count-down left from an earlier continue is stopped, or both would write the number and call
  // StartGame().
  if (countdown_) countdown_->Kill();
  countdown_ = engine::Tweens::NewSequence(app());
  countdown_->SetLink(gameObject());
  // The 3 is already on screen. The loop writes 2 after 1 s and 1 after 2 s, and the last callback
  // starts the game after 3 s.
  for (int n = kCountFrom - 1; n >= 1; --n) {
    countdown_->AppendInterval(kCountStep);
    // n is captured by value, because the callback runs after the loop has moved on.
    countdown_->AppendCallback([this, n] { SetText(_reStartCountText, std::to_string(n)); });
  }
  countdown_->AppendInterval(kCountStep);
  countdown_->AppendCallback([this] {
    ShowText(_reStartCountText, false);
    if (engine::CanvasGroup* fade = _fadeCanvas.get()) fade->gameObject().SetActive(false);
    // The manager is looked up again, since the pointer from the start of the method is three
    // seconds old here.
    if (GameManager* manager = GameManager::Instance()) manager->StartGame();
  });
}

void GameOverUICtr::ShowCoinGetUI(int coinAmount, bool adsExist) {
  CoinGetUICtr* screen = _coinGetUI.get();
  if (!screen) return;
  screen->gameObject().SetActive(true);
  screen->ShowInit(coinAmount, adsExist);
}

void GameOverUICtr::DropCoinsSubscription() {
  coinsRequest_.Drop();
}

void GameOverUICtr::DropContinueSubscription() {
  continueRequest_.Drop();
}

}  // namespace game
