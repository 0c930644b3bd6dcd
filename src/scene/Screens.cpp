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
#include "scene/SelectionScreen.h"
#include "scene/UiBuilders.h"
#include "screens/CommonUI.h"
#include "screens/SafeArea.h"
#include "screens/UIManager.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

const engine::Color kCurtainColour = engine::Color::Hex(0x1d3557);
constexpr int kCurtainOrder = 100;
constexpr Vec2 kWideButton{400, 130};
const engine::Color kHeaderPlateColour{0.08f, 0.1f, 0.18f, 0.35f};
constexpr Vec2 kIconButton{110, 110};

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
  AddLabel(best, "BestCaption", "BEST", {0, 22}, {180, 36}, 26, engine::Color::White()).alignment =
      engine::TextAlign::MiddleLeft;
  engine::Text& bestValue =
      AddLabel(best, "BestScore", "0", {0, -16}, {180, 50}, 44, engine::Color::White());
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
  ui.score = &score;
}

// The start group: the start button and a row of icons (settings, leaderboard, achievements).
void BuildStartGroup(GameObject& parent, const GameData& data, UIManager& ui) {
  GameObject& start = parent.CreateChild("GroupStartUI");
  Stretch(start);
  AddButton(
      start, "StartGame", data.sprites.button, {0, -170}, kWideButton, [&ui] { ui.StartGame(); },
      "START");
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
// and the links.
void BuildSettings(GameObject& parent, const GameData& data, UIManager& ui) {
  GameObject& settings = parent.CreateChild("SettingsUI");
  Stretch(settings);
  settings.AddComponent<engine::Image>().color = {0, 0, 0, 0.55f};
  GameObject& panel = settings.CreateChild("Panel");
  Place(panel, {0, 0}, {560, 720});
  panel.AddComponent<engine::Image>().sprite = data.sprites.board;
  AddLabel(panel, "Title", "SETTINGS", {0, 312}, {400, 70}, 44);
  AddButton(panel, "HideSettingsUI", data.sprites.Icon("close"), {250, 330}, {90, 90},
            [&ui] { ui.HideSettingsUI(); });

  engine::Button& sound = AddButton(panel, "ToggleSound", data.sprites.Icon("sound_on"), {-90, 170},
                                    {130, 130}, [&ui] { ui.ToggleSound(); });
  engine::Button& music = AddButton(panel, "ToggleMusic", data.sprites.Icon("music_on"), {90, 170},
                                    {130, 130}, [&ui] { ui.ToggleMusic(); });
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
  };
  const Link links[] = {
      {"ShowLeaderboardUI", "leaderboard", &UIManager::ShowLeaderboardUI, {-150, 0}},
      {"ShowAchievementsUI", "achievements", &UIManager::ShowAchievementsUI, {0, 0}},
      {"RateApp", "rate", &UIManager::RateApp, {150, 0}},
      {"Privacy", "privacy", &UIManager::Privacy, {-150, -150}},
      {"Credit", "credit", &UIManager::Credit, {0, -150}},
      {"OpenTwitterPage", "twitter", &UIManager::OpenTwitterPage, {150, -150}},
      {"OpenFacebookPage", "facebook", &UIManager::OpenFacebookPage, {0, -290}},
  };
  for (const Link& link : links) {
    AddButton(panel, link.operation, data.sprites.Icon(link.icon), link.position, kIconButton,
              [&ui, action = link.action] { (ui.*action)(); });
  }
  ui.settingsUI = &settings;
}

}  // namespace

void BuildScreens(engine::Application& app, const GameData& data) {
  app.Spawn("EventSystem", [](GameObject& o) { o.AddComponent<engine::UiSystem>(); });
  app.Spawn("MainCanvas", [&](GameObject& canvas) {
    // Drawn with the main camera, so the screens of other cameras (the carousel, the capsule
    // machine) cover it.
    canvas.AddComponent<engine::Canvas>().worldCamera = engine::Camera::Main(app);
    Stretch(canvas);
    auto& ui = canvas.AddComponent<UIManager>();
    ui.mainCanvas = &canvas;
    // Everything keeps inside the device's safe rectangle.
    GameObject& safe = canvas.CreateChild("SafeArea");
    safe.AddComponent<SafeArea>().panel = &Stretch(safe);
    BuildHeader(safe, data, ui);
    BuildStartGroup(safe, data, ui);
    BuildGameOverGroup(safe, data, ui);
    BuildSettings(safe, data, ui);
  });
  BuildSelectionScreen(app, data, *app.FindComponent<UIManager>());
}

void BuildCurtain(engine::Application& app, const GameData& data) {
  app.Spawn("CommonUI", [&](GameObject& root) {
    auto& curtain = root.AddComponent<CommonUI>();
    GameObject& canvasObject = root.CreateChild("Curtain");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    canvas.sortingOrder = kCurtainOrder;
    Stretch(canvasObject);
    auto& group = canvasObject.AddComponent<engine::CanvasGroup>();
    auto& backdrop = canvasObject.AddComponent<engine::Image>();
    backdrop.color = kCurtainColour;

    GameObject& titleObject = canvasObject.CreateChild("Title");
    Place(titleObject, {0, 120}, {600, 240});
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
