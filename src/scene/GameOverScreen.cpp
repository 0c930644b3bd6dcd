#include "scene/GameOverScreen.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/UiBuilders.h"
#include "screens/GameOverUICtr.h"
#include "screens/UIManager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// Every fixed caption of the screen.
struct Captions {
  const char* title = "GAME OVER";
  const char* score = "SCORE";
  const char* best = "BEST";
  const char* newBest = "NEW BEST!";
  const char* continueGame = "CONTINUE";
  const char* reward = "REWARD";
  const char* retry = "RETRY";
  const char* adCoins = "+50";
  const char* capsule = "CAPSULE";
};
const Captions kCaptions;

// The layout, in reference pixels from the safe area's centre, top to bottom. The camera keeps
// the tower's top about 200 to 300 below the centre on every screen, so the offers sit above
// that band and the retry and icon rows below it: the block that ended the run stays in sight.
// The lowest row stays above the banner strip (50 reference pixels at the screen's bottom).
constexpr Vec2 kTitlePosition{0, 250};
constexpr Vec2 kTitleSize{600, 90};
constexpr float kTitleFont = 68;
constexpr Vec2 kResultPosition{0, 160};
constexpr Vec2 kResultSize{460, 84};
constexpr Vec2 kNewBestPosition{190, 44};
constexpr Vec2 kNewBestSize{150, 58};
constexpr Vec2 kContinuePosition{0, 58};
constexpr Vec2 kRewardPosition{0, -56};
constexpr Vec2 kRetryPosition{0, -358};
// Button rects keep the faces' aspect (400 x 130), so the badge sits on the face.
constexpr Vec2 kWideButton{340, 110};
constexpr Vec2 kAdCoinsPosition{-124, -160};
constexpr Vec2 kCapsulePosition{124, -160};
constexpr Vec2 kSmallButton{230, 75};
constexpr float kIconRowY = -462;
constexpr float kIconSpacing = 124;
constexpr Vec2 kIconButton{88, 88};
const engine::Color kResultPlate{0.08f, 0.1f, 0.18f, 0.45f};
const engine::Color kCountdownDim{0, 0, 0, 1};
constexpr float kCountdownFont = 260;

void BuildResult(GameObject& over, const GameData& data, GameOverUICtr& screen) {
  GameObject& result = over.CreateChild("Result");
  Place(result, kResultPosition, kResultSize);
  auto& plate = result.AddComponent<engine::Image>();
  plate.sprite = data.sprites.plate;
  plate.color = kResultPlate;
  plate.raycastTarget = false;
  const engine::Color white = engine::Color::White();
  Localize(AddLabel(result, "ScoreCaption", kCaptions.score, {-168, 0}, {116, 40}, 26, white),
           "score");
  screen._scoreText = &AddLabel(result, "ScoreValue", "0", {-58, 0}, {100, 60}, 46, white);
  Localize(AddLabel(result, "BestCaption", kCaptions.best, {52, 0}, {100, 40}, 26, white), "best");
  screen._bestText = &AddLabel(result, "BestValue", "0", {160, 0}, {100, 60}, 46, white);
  // A long score shrinks into its box rather than running into the caption beside it.
  screen._scoreText->shrinkToFit = true;
  screen._bestText->shrinkToFit = true;
  GameObject& mark = result.CreateChild("NewBest");
  Place(mark, kNewBestPosition, kNewBestSize);
  auto& badge = mark.AddComponent<engine::Image>();
  badge.sprite = data.sprites.newBestMark;
  badge.raycastTarget = false;
  Localize(AddLabel(mark, "Caption", kCaptions.newBest, {0, 4}, {140, 40}, 22, white), "new_best");
  mark.SetActive(false);
  screen._newBestMark = &mark;
}

// The dimming layer and the digit of the continue count-down, on the canvas over everything.
void BuildCountdown(GameObject& canvas, GameOverUICtr& screen) {
  GameObject& fade = canvas.CreateChild("ContinueFade");
  Stretch(fade);
  auto& dim = fade.AddComponent<engine::Image>();
  dim.color = kCountdownDim;
  screen._fadeCanvas = &fade.AddComponent<engine::CanvasGroup>();
  fade.SetActive(false);
  engine::Text& count = AddLabel(canvas, "ReStartCount", "3", {0, 40}, {400, 320}, kCountdownFont,
                                 engine::Color::White());
  count.gameObject().SetActive(false);
  screen._reStartCountText = &count;
}

}  // namespace

GameOverLabels BuildGameOverGroup(GameObject& parent, const GameData& data, UIManager& ui) {
  GameOverLabels labels;
  GameObject& over = parent.CreateChild("GroupGameOverUI");
  Stretch(over);
  auto& screen = over.AddComponent<GameOverUICtr>();
  Localize(AddLabel(over, "GameOverLabel", kCaptions.title, kTitlePosition, kTitleSize, kTitleFont,
                    engine::Color::White()),
           "game_over");
  BuildResult(over, data, screen);

  engine::Button& continueButton = AddButton(
      over, "Ads_Continue", data.sprites.buttonGreen, kContinuePosition, kWideButton,
      [&screen] { screen.Ads_Continue(); }, kCaptions.continueGame);
  AddAdBadge(continueButton, data.sprites.Icon("ad"));
  screen._adsContinueBtn = &continueButton.gameObject();
  labels._adContinueText = ButtonCaption(continueButton);

  engine::Button& reward = AddButton(
      over, "Btn_DailyReward", data.sprites.Capsule("button_open"), kRewardPosition, kWideButton,
      [&screen] { screen.Btn_DailyReward(); }, kCaptions.reward);
  reward.gameObject().SetActive(false);
  screen._dailyRewardBtn = &reward.gameObject();
  screen._dailyRewardText = ButtonCaption(reward);
  labels._rewardGetText = ButtonCaption(reward);

  engine::Button& retry = AddButton(
      over, "RestartGame", data.sprites.button, kRetryPosition, kWideButton,
      [&ui] { ui.RestartGame(); }, kCaptions.retry);
  retry.keys = kConfirmKeys;
  Localize(*ButtonCaption(retry), "retry");

  engine::Button& adCoins = AddButton(
      over, "Btn_AdsCoin", data.sprites.button, kAdCoinsPosition, kSmallButton,
      [&screen] { screen.Btn_AdsCoin(); }, kCaptions.adCoins);
  AddAdBadge(adCoins, data.sprites.Icon("ad"));
  screen._adsCoinBtn = &adCoins.gameObject();
  labels._adCoinGetText = ButtonCaption(adCoins);

  // The capsule machine's entrance; its panel is wired by the machine.
  engine::Button& capsule = AddButton(
      over, "Btn_GachaUI", data.sprites.button, kCapsulePosition, kSmallButton,
      [&screen] { screen.Btn_GachaUI(); }, kCaptions.capsule);
  capsule.gameObject().SetActive(false);
  screen._itemGetBtn = &capsule.gameObject();
  labels._gachaItemText = ButtonCaption(capsule);

  struct Link {
    const char* operation;
    const char* icon;
    void (UIManager::*action)();
  };
  const Link links[] = {{"ShowSettingsUI", "settings", &UIManager::ShowSettingsUI},
                        {"ShowLeaderboardUI", "leaderboard", &UIManager::ShowLeaderboardUI},
                        {"RateApp", "rate", &UIManager::RateApp}};
  float x = -kIconSpacing;
  for (const Link& link : links) {
    AddButton(over, link.operation, data.sprites.Icon(link.icon), {x, kIconRowY}, kIconButton,
              [&ui, action = link.action] { (ui.*action)(); });
    x += kIconSpacing;
  }
  ui._groupGameOverUI = &over;
  if (GameObject* canvas = parent.parent()) BuildCountdown(*canvas, screen);
  return labels;
}

}  // namespace game
