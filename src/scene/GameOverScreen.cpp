#include "scene/GameOverScreen.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"
#include "scene/UiBuilders.h"
#include "screens/GameOverUICtr.h"
#include "screens/UIManager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// Every fixed caption of the screen (the language table replaces them).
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

// The screen's designer values, in reference pixels (y up from the safe area's centre) and
// colours. The result and the offers stand in one column on a translucent card that quiets the
// world behind them. Its top hangs from the safe area's top, just under the header's big score
// (whose box ends 270 below it); the camera keeps the top of the tower and the block that struck
// about 205 below the centre on every screen, so even the fullest column (title, result and five
// buttons) ends above them on the shortest screen and nothing rests on the tower.
struct Layout {
  float cardBelowTop = 276;
  float cardWidth = 460;
  float cardPadding = 10;
  float spacing = 8;  // between any two shown rows of the column
  engine::Color cardColour{0.08f, 0.1f, 0.18f, 0.72f};
  Vec2 title{440, 54};
  float titleFont = 36;
  Vec2 result{440, 60};
  engine::Color resultPlate{0.08f, 0.1f, 0.18f, 0.45f};
  float resultCaptionFont = 21;
  float resultValueFont = 36;
  // The two halves of the result row: score on the left, best (or the new-best mark) right.
  Vec2 scoreCaption{-165, 0}, scoreValue{-60, 0};
  Vec2 bestHalf{110, 0}, bestHalfSize{200, 60};
  Vec2 bestCaption{-50, 0}, bestValue{50, 0};
  Vec2 captionBox{96, 32}, valueBox{90, 46};
  Vec2 newBestSize{200, 44};
  Vec2 newBestCaption{184, 34};
  // The offers and the retry: one size, their faces stretched to it.
  Vec2 button{360, 60};
  Vec2 buttonCaptionInset{24, 20};
  float buttonCaptionLift = 2;  // the face's middle lies above its bottom rim
  float buttonFont = 23;
  // The small links, below the tower's top.
  float iconRowY = -462;
  float iconSpacing = 124;
  Vec2 iconButton{88, 88};
  engine::Color countdownDim{0, 0, 0, 1};
  float countdownFont = 260;
};
const Layout kLayout;

engine::Text& AddRowLabel(GameObject& parent, const std::string& name, const std::string& text,
                          Vec2 position, Vec2 box, float font) {
  return AddLabel(parent, name, text, position, box, font, engine::Color::White());
}

void BuildResult(GameObject& card, const GameData& data, GameOverUICtr& screen) {
  GameObject& result = card.CreateChild("Result");
  Place(result, {0, 0}, kLayout.result);
  auto& plate = result.AddComponent<engine::Image>();
  plate.sprite = data.sprites.plate;
  plate.color = kLayout.resultPlate;
  plate.raycastTarget = false;
  Localize(AddRowLabel(result, "ScoreCaption", kCaptions.score, kLayout.scoreCaption,
                       kLayout.captionBox, kLayout.resultCaptionFont),
           "score");
  screen._scoreText = &AddRowLabel(result, "ScoreValue", "0", kLayout.scoreValue, kLayout.valueBox,
                                   kLayout.resultValueFont);
  GameObject& best = result.CreateChild("Best");
  Place(best, kLayout.bestHalf, kLayout.bestHalfSize);
  Localize(AddRowLabel(best, "BestCaption", kCaptions.best, kLayout.bestCaption, kLayout.captionBox,
                       kLayout.resultCaptionFont),
           "best");
  screen._bestText = &AddRowLabel(best, "BestValue", "0", kLayout.bestValue, kLayout.valueBox,
                                  kLayout.resultValueFont);
  // A long score shrinks into its box rather than running into the caption beside it.
  screen._scoreText->shrinkToFit = true;
  screen._bestText->shrinkToFit = true;
  screen._bestHalf = &best;
  // A run that beat the best shows the mark in the best's place: the two would read the same.
  GameObject& mark = result.CreateChild("NewBest");
  Place(mark, kLayout.bestHalf, kLayout.newBestSize);
  auto& badge = mark.AddComponent<engine::Image>();
  badge.sprite = data.sprites.newBestMark;
  badge.raycastTarget = false;
  Localize(AddRowLabel(mark, "Caption", kCaptions.newBest, {0, 2}, kLayout.newBestCaption,
                       kLayout.resultCaptionFont),
           "new_best");
  mark.SetActive(false);
  screen._newBestMark = &mark;
}

// A button of the column: its face stretched to the row, its caption in the face's middle.
engine::Button& AddColumnButton(engine::VerticalLayout& column, const std::string& operation,
                                engine::SpritePtr face, std::function<void()> action,
                                const std::string& caption) {
  engine::Button& button = AddButton(column.gameObject(), operation, std::move(face), {0, 0},
                                     kLayout.button, std::move(action));
  button.gameObject().GetComponent<engine::Image>()->preserveAspect = false;
  const Vec2 box = kLayout.button - kLayout.buttonCaptionInset;
  AddLabel(button.gameObject(), "Caption", caption, {0, kLayout.buttonCaptionLift}, box,
           kLayout.buttonFont)
      .shrinkToFit = true;
  column.Add(button.gameObject());
  return button;
}

// The dimming layer and the digit of the continue count-down, on the canvas over everything.
void BuildCountdown(GameObject& canvas, GameOverUICtr& screen) {
  GameObject& fade = canvas.CreateChild("ContinueFade");
  Stretch(fade);
  auto& dim = fade.AddComponent<engine::Image>();
  dim.color = kLayout.countdownDim;
  screen._fadeCanvas = &fade.AddComponent<engine::CanvasGroup>();
  fade.SetActive(false);
  engine::Text& count = AddLabel(canvas, "ReStartCount", "3", {0, 40}, {400, 320},
                                 kLayout.countdownFont, engine::Color::White());
  count.gameObject().SetActive(false);
  screen._reStartCountText = &count;
}

// The card: its backdrop, then the column's rows top to bottom.
engine::VerticalLayout& BuildCard(GameObject& over, const GameData& data) {
  GameObject& card = over.CreateChild("Card");
  Pin(card, {0.5f, 1}, {0, -kLayout.cardBelowTop}, {kLayout.cardWidth, 0});
  auto& column = card.AddComponent<engine::VerticalLayout>();
  column.spacing = kLayout.spacing;
  column.padding = kLayout.cardPadding;
  GameObject& backdrop = card.CreateChild("Backdrop");
  Stretch(backdrop);
  auto& image = backdrop.AddComponent<engine::Image>();
  image.sprite = data.sprites.card;
  image.color = kLayout.cardColour;
  image.raycastTarget = false;
  return column;
}

}  // namespace

GameOverLabels BuildGameOverGroup(GameObject& parent, const GameData& data, UIManager& ui) {
  GameOverLabels labels;
  GameObject& over = parent.CreateChild("GroupGameOverUI");
  Stretch(over);
  auto& screen = over.AddComponent<GameOverUICtr>();
  engine::VerticalLayout& column = BuildCard(over, data);
  engine::Text& title =
      Localize(AddLabel(column.gameObject(), "GameOverLabel", kCaptions.title, {0, 0},
                        kLayout.title, kLayout.titleFont, engine::Color::White()),
               "game_over");
  column.Add(title.gameObject());
  BuildResult(column.gameObject(), data, screen);
  column.Add(*screen._newBestMark->parent());

  engine::Button& continueButton = AddColumnButton(
      column, "Ads_Continue", data.sprites.buttonGreen, [&screen] { screen.Ads_Continue(); },
      kCaptions.continueGame);
  AddAdBadge(continueButton, data.sprites.Icon("ad"));
  screen._adsContinueBtn = &continueButton.gameObject();
  labels._adContinueText = ButtonCaption(continueButton);

  engine::Button& reward = AddColumnButton(
      column, "Btn_DailyReward", data.sprites.Capsule("button_open"),
      [&screen] { screen.Btn_DailyReward(); }, kCaptions.reward);
  reward.gameObject().SetActive(false);
  screen._dailyRewardBtn = &reward.gameObject();
  screen._dailyRewardText = ButtonCaption(reward);
  labels._rewardGetText = ButtonCaption(reward);

  engine::Button& adCoins = AddColumnButton(
      column, "Btn_AdsCoin", data.sprites.button, [&screen] { screen.Btn_AdsCoin(); },
      kCaptions.adCoins);
  AddAdBadge(adCoins, data.sprites.Icon("ad"));
  screen._adsCoinBtn = &adCoins.gameObject();
  labels._adCoinGetText = ButtonCaption(adCoins);

  // The capsule machine's entrance; its panel is wired by the machine.
  engine::Button& capsule = AddColumnButton(
      column, "Btn_GachaUI", data.sprites.button, [&screen] { screen.Btn_GachaUI(); },
      kCaptions.capsule);
  capsule.gameObject().SetActive(false);
  screen._itemGetBtn = &capsule.gameObject();
  labels._gachaItemText = ButtonCaption(capsule);

  engine::Button& retry = AddColumnButton(
      column, "RestartGame", data.sprites.button, [&ui] { ui.RestartGame(); }, kCaptions.retry);
  retry.keys = kConfirmKeys;
  Localize(*ButtonCaption(retry), "retry");

  struct Link {
    const char* operation;
    const char* icon;
    void (UIManager::*action)();
  };
  const Link links[] = {{"ShowSettingsUI", "settings", &UIManager::ShowSettingsUI},
                        {"ShowLeaderboardUI", "leaderboard", &UIManager::ShowLeaderboardUI},
                        {"RateApp", "rate", &UIManager::RateApp}};
  float x = -kLayout.iconSpacing;
  for (const Link& link : links) {
    AddButton(over, link.operation, data.sprites.Icon(link.icon), {x, kLayout.iconRowY},
              kLayout.iconButton, [&ui, action = link.action] { (ui.*action)(); });
    x += kLayout.iconSpacing;
  }
  ui._groupGameOverUI = &over;
  if (GameObject* canvas = parent.parent()) BuildCountdown(*canvas, screen);
  return labels;
}

}  // namespace game
