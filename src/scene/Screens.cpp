#include "scene/Screens.h"

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "scene/GameOverScreen.h"
#include "scene/PlayCallouts.h"
#include "scene/SelectionScreen.h"
#include "scene/UiBuilders.h"
#include "scenery/EffectManager.h"
#include "screens/Breathing.h"
#include "screens/CommonUI.h"
#include "screens/GameOverUICtr.h"
#include "screens/LangManager.h"
#include "screens/SafeArea.h"
#include "screens/TapHint.h"
#include "screens/UIManager.h"
#include "services/Utilities.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// The title card on the curtain, in reference pixels from the screen's centre.
constexpr Vec2 kTitleCardPosition{0, 40};
constexpr Vec2 kTitleCardSize{600, 760};
constexpr int kCurtainOrder = 100;
constexpr Vec2 kWideButton{400, 130};
const engine::Color kHeaderPlateColour{0.08f, 0.1f, 0.18f, 0.35f};
constexpr Vec2 kIconButton{110, 110};
// The start group keeps this far from the top (the header) and the bottom (the banner strip).
constexpr float kStartGroupInset = 120;

// The settings panel's layout, in reference pixels from the panel's centre: the two switches,
// then rating, privacy and credits, each with its caption under it; the four small icons below.
struct SettingsLayout {
  Vec2 panel{580, 800};
  // The title and the close button share the panel's top band, both below its gloss rail.
  Vec2 title{0, 332};
  Vec2 titleSize{360, 70};
  Vec2 close{228, 332};
  Vec2 closeSize{76, 76};
  Vec2 sound{-105, 190};
  Vec2 music{105, 190};
  Vec2 rate{-180, -20};
  Vec2 privacy{0, -20};
  Vec2 credit{180, -20};
  float iconsY = -250;
  float iconSpacing = 125;
  float captionGap = 6;      // between an icon's foot and its caption's top
  float captionHeight = 60;  // room for two lines of a long word pair
  float captionFont = 22;
  float switchCaption = 200;
  float linkCaption = 180;
};
constexpr SettingsLayout kSettings;

// The header: best score at the top left, coins at the top right; the run's score in large
// type below them (its own object, shown only in play and on the game-over screen).
void BuildHeader(GameObject& parent, const GameData& data, UIManager& ui) {
  GameObject& header = parent.CreateChild("GroupHeaderUI");
  Stretch(header);
  // Each group on a dark translucent plate, so its white text reads on every sky.
  auto plate = [&data](GameObject& group) {
    GameObject& o = group.CreateChild("Plate");
    Stretch(o);
    auto& image = o.AddComponent<engine::Image>();
    image.sprite = data.sprites.plate;
    image.color = kHeaderPlateColour;
    image.raycastTarget = false;
  };
  GameObject& best = header.CreateChild("Best");
  Pin(best, {0, 1}, {20, -16}, {220, 96});
  plate(best);
  AddCaption(best, "BestCaption", "best", {0, 24}, {180, 34}, 26, engine::Color::White())
      .alignment = engine::TextAlign::MiddleLeft;
  engine::Text& bestValue =
      AddLabel(best, "BestScore", "0", {0, -18}, {180, 46}, 44, engine::Color::White());
  bestValue.alignment = engine::TextAlign::MiddleLeft;
  ui.bestScore = &bestValue;

  GameObject& coins = header.CreateChild("Coins");
  Pin(coins, {1, 1}, {-20, -16}, {240, 96});
  plate(coins);
  GameObject& icon = coins.CreateChild("CoinIcon");
  Pin(icon, {1, 0.5f}, {-16, 0}, {56, 56});
  icon.AddComponent<engine::Image>().sprite = data.sprites.coin;
  engine::Text& coinValue =
      AddLabel(coins, "CoinText", "0", {-30, 0}, {150, 56}, 44, engine::Color::White());
  coinValue.alignment = engine::TextAlign::MiddleRight;
  ui.coinText = &coinValue;
  ui._groupHeaderUI = &header;

  GameObject& scoreObject = parent.CreateChild("Score");
  Pin(scoreObject, {0.5f, 1}, {0, -120}, {600, 150});
  auto& score = scoreObject.AddComponent<engine::Text>();
  score.text = "0";
  score.fontSize = 120;
  score.color = engine::Color::White();
  RingLightText(score);
  ui.score = &score;
  // Both step aside while the stack board hangs where the score is.
  if (auto* effects = parent.app().FindComponent<EffectManager>()) {
    effects->_makeRoomForBoard = {&header.AddComponent<engine::CanvasGroup>(),
                                  &scoreObject.AddComponent<engine::CanvasGroup>()};
  }
}

// "Tap to jump" on a dark plate in the upper middle, clear of the score and of the tower; wide
// enough for the longest language on one line.
const HintPlateLook kTapHint{.position = {0, 120},
                             .plate = {580, 84},
                             .caption = {540, 64},
                             .font = 36,
                             .plateColour = kHeaderPlateColour};

void BuildTapHint(GameObject& parent, const GameData& data) {
  GameObject& hint = AddHintPlate(parent, "TapHint", "tap_to_jump", kTapHint, data.sprites.plate);
  parent.AddComponent<TapHint>()._hint = &hint;
}

// The start group: the start button and a row of icons (settings, leaderboard, achievements).
// The group is itself a button bound to the start: a tap on it that no button of its own takes
// starts the run as START does, and a panel opened over it keeps the pointer from it. It spans
// the screen between the header and the banner strip, inset evenly so its centre, which its
// buttons are placed from, stays the screen's.
void BuildStartGroup(GameObject& parent, const GameData& data, UIManager& ui) {
  GameObject& start = parent.CreateChild("GroupStartUI");
  Stretch(start).SetSizeDelta({0, -2 * kStartGroupInset});
  auto& tapToStart = start.AddComponent<engine::Button>();
  tapToStart.operation = "StartGame";
  tapToStart.onClick.Subscribe([] { Utilities::ButtonClickSound(); });
  tapToStart.onClick.Subscribe([&ui] { ui.StartGame(); });
  engine::Button& startButton = AddButton(start, "StartGame", data.sprites.button, {0, -170},
                                          kWideButton, [&ui] { ui.StartGame(); });
  startButton.keys = kConfirmKeys;
  AddButtonCaption(startButton, "start");
  startButton.gameObject().AddComponent<Breathing>();
  AddButton(start, "ShowSettingsUI", data.sprites.Icon("settings"), {-225, 200}, kIconButton,
            [&ui] { ui.ShowSettingsUI(); });
  AddButton(start, "ShowLeaderboardUI", data.sprites.Icon("leaderboard"), {-75, 200}, kIconButton,
            [&ui] { ui.ShowLeaderboardUI(); });
  AddButton(start, "ShowAchievementsUI", data.sprites.Icon("achievements"), {75, 200}, kIconButton,
            [&ui] { ui.ShowAchievementsUI(); });
  AddButton(start, "ShowCharacterSelectionScene", data.sprites.Icon("characters"), {225, 200},
            kIconButton, [&ui] { ui.ShowCharacterSelectionScene(); });
  ui._groupStartUI = &start;
}

// The settings panel: a dimmed backdrop that takes the pointer, a panel with the two switches
// and the links. The switches and the rating, privacy and credit links carry captions in the
// device's language (filled by the language manager); the social and game-service icons speak
// for themselves.
void BuildSettings(GameObject& parent, const GameData& data, UIManager& ui, LangLabels& labels) {
  // The dimming covers the whole screen; the panel keeps inside the safe rectangle.
  GameObject& settings = parent.CreateChild("SettingsUI");
  Stretch(settings);
  settings.AddComponent<engine::Image>().color = {0, 0, 0, 0.55f};
  GameObject& safe = settings.CreateChild("SafeArea");
  safe.AddComponent<SafeArea>().panel = &Stretch(safe);
  GameObject& panel = safe.CreateChild("Panel");
  Place(panel, {0, 0}, kSettings.panel);
  panel.AddComponent<engine::Image>().sprite = data.sprites.board;
  AddCaption(panel, "Title", "settings", kSettings.title, kSettings.titleSize, 40);
  AddButton(panel, "HideSettingsUI", data.sprites.Icon("close"), kSettings.close,
            kSettings.closeSize, [&ui] { ui.HideSettingsUI(); });

  auto caption = [&panel](const char* name, Vec2 under, Vec2 iconSize, float width) {
    engine::Text& label = AddLabel(
        panel, name, "",
        {under.x, under.y - iconSize.y / 2 - kSettings.captionGap - kSettings.captionHeight / 2},
        {width, kSettings.captionHeight}, kSettings.captionFont);
    label.shrinkToFit = true;
    return &label;
  };
  const Vec2 switchSize{130, 130};
  engine::Button& sound = AddButton(panel, "ToggleSound", data.sprites.Icon("sound_on"),
                                    kSettings.sound, switchSize, [&ui] { ui.ToggleSound(); });
  engine::Button& music = AddButton(panel, "ToggleMusic", data.sprites.Icon("music_on"),
                                    kSettings.music, switchSize, [&ui] { ui.ToggleMusic(); });
  labels.sound = caption("SoundCaption", kSettings.sound, switchSize, kSettings.switchCaption);
  labels.bgm = caption("MusicCaption", kSettings.music, switchSize, kSettings.switchCaption);
  ui._soundIcon = sound.gameObject().GetComponent<engine::Image>();
  ui._soundOn = data.sprites.Icon("sound_on");
  ui._soundOff = data.sprites.Icon("sound_off");
  ui._musicIcon = music.gameObject().GetComponent<engine::Image>();
  ui._musicOn = data.sprites.Icon("music_on");
  ui._musicOff = data.sprites.Icon("music_off");

  struct Link {
    const char* operation;
    const char* icon;
    void (UIManager::*action)();
    Vec2 position;
    Vec2 size;
    engine::Text* LangLabels::*caption;  // null: no caption
  };
  const Vec2 linkSize{110, 110};
  const Vec2 smallSize{100, 100};
  const Link links[] = {
      {"RateApp", "rate", &UIManager::RateApp, kSettings.rate, linkSize, &LangLabels::rate},
      {"Privacy", "privacy", &UIManager::Privacy, kSettings.privacy, linkSize,
       &LangLabels::privacy},
      {"Credit", "credit", &UIManager::Credit, kSettings.credit, linkSize, &LangLabels::credit},
      {"ShowLeaderboardUI",
       "leaderboard",
       &UIManager::ShowLeaderboardUI,
       {-kSettings.iconSpacing * 1.5f, kSettings.iconsY},
       smallSize,
       nullptr},
      {"ShowAchievementsUI",
       "achievements",
       &UIManager::ShowAchievementsUI,
       {-kSettings.iconSpacing * 0.5f, kSettings.iconsY},
       smallSize,
       nullptr},
      {"OpenTwitterPage",
       "twitter",
       &UIManager::OpenTwitterPage,
       {kSettings.iconSpacing * 0.5f, kSettings.iconsY},
       smallSize,
       nullptr},
      {"OpenFacebookPage",
       "facebook",
       &UIManager::OpenFacebookPage,
       {kSettings.iconSpacing * 1.5f, kSettings.iconsY},
       smallSize,
       nullptr},
  };
  for (const Link& link : links) {
    AddButton(panel, link.operation, data.sprites.Icon(link.icon), link.position, link.size,
              [&ui, action = link.action] { (ui.*action)(); });
    if (link.caption) {
      labels.*link.caption = caption((std::string(link.icon) + "Caption").c_str(), link.position,
                                     link.size, kSettings.linkCaption);
    }
  }
  ui.settingsUI = &settings;
}

}  // namespace

void BuildLanguages(engine::Application& app, const GameData& data, const LangLabels& labels) {
  app.Spawn("LangManager", [&](GameObject& o) {
    auto& lang = o.AddComponent<LangManager>();
    lang._langData = &data.lang;
    lang.SetFonts(data.fonts);
    lang._rewardGetText = labels.rewardGet;
    lang._gachaItemText = labels.gachaItem;
    lang._adContinueText = labels.adContinue;
    lang._adCoinGetText = labels.adCoinGet;
    lang._multiCoinGetText = labels.multiCoinGet;
    lang._sound = labels.sound;
    lang._bgm = labels.bgm;
    lang._rate = labels.rate;
    lang._privacy = labels.privacy;
    lang._credit = labels.credit;
  });
}

LangLabels BuildScreens(engine::Application& app, const GameData& data) {
  LangLabels langLabels;
  app.Spawn("EventSystem", [](GameObject& o) { o.AddComponent<engine::UiSystem>(); });
  app.Spawn("MainCanvas", [&](GameObject& canvas) {
    // Drawn with the main camera, so the screens of other cameras (the carousel, the capsule
    // machine) cover it.
    AddScreenCanvas(canvas).worldCamera = engine::Camera::Main(app);
    Stretch(canvas);
    auto& ui = canvas.AddComponent<UIManager>();
    ui.mainCanvas = &canvas;
    // Everything keeps inside the device's safe rectangle.
    GameObject& safe = canvas.CreateChild("SafeArea");
    safe.AddComponent<SafeArea>().panel = &Stretch(safe);
    BuildHeader(safe, data, ui);
    BuildTapHint(safe, data);
    BuildPlayCallouts(safe, data);
    BuildStartGroup(safe, data, ui);
    const GameOverLabels over = BuildGameOverGroup(safe, data, ui);
    langLabels.rewardGet = over._rewardGetText.get();
    langLabels.gachaItem = over._gachaItemText.get();
    langLabels.adContinue = over._adContinueText.get();
    langLabels.adCoinGet = over._adCoinGetText.get();
    BuildSettings(canvas, data, ui, langLabels);
  });
  BuildSelectionScreen(app, data, *app.FindComponent<UIManager>());
  return langLabels;
}

void BuildCurtain(engine::Application& app, const GameData& data) {
  app.Spawn("CommonUI", [&](GameObject& root) {
    auto& curtain = root.AddComponent<CommonUI>();
    GameObject& canvasObject = root.CreateChild("Curtain");
    auto& canvas = AddScreenCanvas(canvasObject);
    canvas.sortingOrder = kCurtainOrder;
    Stretch(canvasObject);
    auto& group = canvasObject.AddComponent<engine::CanvasGroup>();
    auto& backdrop = canvasObject.AddComponent<engine::Image>();
    backdrop.sprite = data.sprites.titleSky;

    GameObject& titleObject = canvasObject.CreateChild("Title");
    Place(titleObject, kTitleCardPosition, kTitleCardSize);
    auto& title = titleObject.AddComponent<engine::Image>();
    title.sprite = data.sprites.title;  // the scene's own title, kept for Japanese
    title.preserveAspect = true;

    curtain._canvas = &canvas;
    curtain._canvasGroup = &group;
    curtain._titleImg = &title;
    curtain._titleEn = data.sprites.titleEn;
  });
}

}  // namespace game
