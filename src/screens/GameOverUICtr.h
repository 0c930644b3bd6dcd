// The game-over screen: at each activation it decides which offers show (a continue for an ad,
// once per run; coins for an ad; the daily reward with its remaining time; the capsule machine),
// shows the run's result, hands every coin gift to the coin reward screen and runs the rewarded
// continue with its 3-2-1 count-down. Each ad completion is followed through one held
// subscription, dropped when it arrives, when a new request replaces it and when the screen
// goes inactive, so a skipped ad's stale request can never act later or reach a gone screen.
#pragma once

#include <string>

#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/tween/Sequence.h"
#include "screens/RewardedRequest.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace game {

class CoinGetUICtr;

class GameOverUICtr : public engine::Component {
 public:
  static constexpr const char* kBeginnerCoinKey = "BeginnerCoin";
  // What this screen saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{kBeginnerCoinKey, SavedType::Bool}};
  static constexpr int kBeginnerCoins = 100;
  static constexpr int kCapsuleBalance = 100;
  static constexpr int kCountFrom = 3;

  // Button operations.
  void Btn_GachaUI();
  void Btn_AdsCoin();
  void Btn_DailyReward();
  void Ads_Continue();
  // Ad completions.
  void OnCompleteRewardedAdToEarnCoins();
  void OnCompleteRewardedAdToContinueGame();
  // Shows the coin reward screen with a gift (0: the advertising gift).
  void ShowCoinGetUI(int coinAmount, bool adsExist);

  // The "{0:00}:{1:00}" caption of hours and minutes left.
  static std::string RemainingCaption(long long secondsLeft);
  // The language table's row that says what the time left counts down to; its "{0}" takes the
  // time. Without the row the caption is the time alone.
  static constexpr const char* kNextGiftKey = "next_gift";
  static std::string CountdownCaption(const std::string& pattern, const std::string& time);

  // The last set-up's draw (0 or 1), for the state dump and the tests; -1 before the first.
  int LastDraw() const { return lastDraw_; }
  // The count-down sequence is running.
  bool IsCountingDown() const { return countdown_ && countdown_->IsActive(); }

  // Designer-set.
  engine::Ref<engine::GameObject> _dailyRewardBtn;
  engine::Ref<engine::GameObject> _adsCoinBtn;
  engine::Ref<engine::GameObject> _adsContinueBtn;
  engine::Ref<engine::GameObject> _itemGetBtn;
  engine::Ref<engine::Text> _dailyRewardText;
  engine::Ref<engine::GameObject> _gachaUI;
  engine::Ref<CoinGetUICtr> _coinGetUI;
  engine::Ref<engine::CanvasGroup> _fadeCanvas;
  engine::Ref<engine::Text> _reStartCountText;
  // The run's result: score, best score and the mark shown when the best was beaten.
  engine::Ref<engine::Text> _scoreText;
  engine::Ref<engine::Text> _bestText;
  engine::Ref<engine::GameObject> _newBestMark;
  // The best's half of the result row, which the mark takes over.
  engine::Ref<engine::GameObject> _bestHalf;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetUp();
  void DailyRewardSection();
  void ShowResult();
  void DropCoinsSubscription();
  void DropContinueSubscription();

  std::string _originalRewardText;
  bool hasOriginalRewardText_ = false;
  int bestAtLoad_ = 0;
  int lastDraw_ = -1;
  RewardedRequest coinsRequest_;
  RewardedRequest continueRequest_;
  engine::SequencePtr countdown_;
};

}  // namespace game
