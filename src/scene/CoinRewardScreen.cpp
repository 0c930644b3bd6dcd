/*
 * Builds two hidden gift panels, one for coins and one for the daily reward, plus the gift button
 * on the start screen. Both panels come from the same helpers: a camera limited to one layer, a
 * dim backdrop, turning rays, a gift box and a canvas that holds the texts and buttons. They
 * differ in what moves: the coin panel animates its box, the reward panel its amount.
 * BuildRewardScreens fixes the order, because the gift button and the game-over screen are wired
 * by looking up panels that must already have been spawned.
 */
#include "scene/CoinRewardScreen.h"

#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/CameraSizeFit.h"
#include "scene/UiBuilders.h"
#include "screens/CoinDirection.h"
#include "screens/CoinGetUICtr.h"
#include "screens/DailyGift.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"
#include "screens/RewardUIController.h"
#include "screens/SafeArea.h"
#include "screens/UIManager.h"

namespace game {
namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Ease;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Every fixed caption of the two panels.
struct Captions {
  // Starting texts. The title, the congratulations and the two OK captions are also passed to
  // Localize with a table key; the caption of the double button is handed back to the caller in
  // CoinRewardLabels instead.
  const char* title = "PRESENT!";
  const char* close = "OK";
  const char* doubleGift = "DOUBLE";
  const char* congrats = "CONGRATULATIONS!";
  const char* rewardClose = "OK";
};
const Captions kCaptions;

// Where the stages stand: left of the tower, each seen only by its own camera, which draws
// over the main screens and the capsule machine's.
constexpr Vec3 kCoinStagePosition{-100, 0, 0};
constexpr Vec3 kRewardStagePosition{-200, 0, 0};
// Neither this layer nor the next is among the capsule machine's 0, 1, 5 and 8, so the stage
// cameras and the machine's camera never draw each other's parts.
constexpr int kCoinStageLayer = 9;
constexpr int kRewardStageLayer = 10;
constexpr float kCoinCameraDepth = 3;
constexpr float kRewardCameraDepth = 4;
constexpr float kCameraSize = 5;
// At 0.82 alpha about a fifth of the picture underneath still shows through. This depends on the
// stage cameras not clearing the screen.
const engine::Color kBackdropColour{0.06f, 0.07f, 0.16f, 0.82f};
constexpr float kBackdropScale = 60;
constexpr Vec3 kGiftBoxPosition{0, 0.4f, 0};
constexpr Vec3 kSunburstPosition{0, 0.9f, 0};
constexpr float kSunburstScale = 1.6f;
const engine::Color kSunburstTint{1, 1, 1, 0.45f};
constexpr float kSunburstTurn = 12;  // seconds per turn
// Shared by BuildGiftBox and the clips, so the lid does not jump when the animator starts.
constexpr Vec2 kLidRest{0, 0.95f};

// The coin reward screen's layout in reference pixels.
constexpr Vec2 kTitlePosition{0, 400};
// On the start screen, above the icon row on the right.
constexpr Vec2 kDailyGiftPosition{225, 330};
constexpr Vec2 kDailyGiftSize{100, 100};
constexpr Vec2 kAmountPosition{0, -180};
constexpr Vec2 kAmountSize{320, 120};
constexpr Vec2 kDoublePosition{0, -310};
constexpr Vec2 kClosePosition{0, -430};
constexpr Vec2 kWideButton{340, 110};
constexpr Vec2 kCloseButton{240, 78};

// The reward panel's layout.
constexpr Vec2 kRewardAmountPosition{0, -140};
constexpr Vec2 kCongratsPosition{0, 330};
constexpr Vec2 kRewardClosePosition{0, -400};

// Adds to the curve already stored for that path and property, which lets the three shakes build
// up one rotation curve. An empty path means the object that carries the animator.
void AddKeys(AnimationClip& clip, const std::string& path, AnimProperty property,
             std::initializer_list<std::pair<float, float>> keys, Ease ease = Ease::Linear) {
  for (const auto& [time, value] : keys) clip.AddKey(path, property, time, value, ease);
}

// Covers the six curves that the Open clip moves, so playing Empty again closes a box that was
// opened before.
void AddRestPose(AnimationClip& clip) {
  AddKeys(clip, "", AnimProperty::EulerZ, {{0, 0}});
  AddKeys(clip, "", AnimProperty::ScaleX, {{0, 1}});
  AddKeys(clip, "", AnimProperty::ScaleY, {{0, 1}});
  AddKeys(clip, "Lid", AnimProperty::PositionX, {{0, kLidRest.x}});
  AddKeys(clip, "Lid", AnimProperty::PositionY, {{0, kLidRest.y}});
  AddKeys(clip, "Lid", AnimProperty::EulerZ, {{0, 0}});
}

// Returns the renderer so that the caller can tint it; the layer is left to the caller.
engine::SpriteRenderer& AddSprite(GameObject& o, const engine::SpritePtr& sprite, int order) {
  auto& renderer = o.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = sprite;
  renderer.sortingOrder = order;
  return renderer;
}

// A stage's camera and the dim backdrop it draws first.
engine::Camera& BuildStage(GameObject& root, const GameData& data, int layer, float depth) {
  GameObject& cameraObject = root.CreateChild("StageCamera");
  cameraObject.transform().SetLocalPosition({0, 0, -10});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;
  camera.depth = depth;
  // Keeps what the cameras below have drawn, so the backdrop dims those screens instead of
  // replacing them.
  camera.clearFlags = engine::CameraClear::Nothing;
  // A single bit, for example 1 << 9 = 512 for the coin stage. Whatever is added to a stage must
  // be put on its layer or it will not appear.
  camera.cullingMask = 1u << layer;
  // Sized as the play camera is, so the stage grows with the screen as its canvas does.
  auto& fit = cameraObject.AddComponent<CameraSizeFit>();
  fit._camera = &camera;
  fit.baseOrthographicSize = kCameraSize;
  GameObject& backdrop = root.CreateChild("Backdrop");
  backdrop.transform().SetLocalScale({kBackdropScale, kBackdropScale, 1});
  // Order 0 puts it behind the rays at 1, the box at 3 and the lid at 4.
  AddSprite(backdrop, data.sprites.Reward("backdrop"), 0).color = kBackdropColour;
  backdrop.SetLayer(layer);
  return camera;
}

// Rays behind the gift, turning slowly for as long as the stage lives.
GameObject& BuildSunburst(GameObject& root, const GameData& data, int layer) {
  GameObject& rays = root.CreateChild("Sunburst");
  rays.transform().SetLocalPosition(kSunburstPosition);
  rays.transform().SetLocalScale({kSunburstScale, kSunburstScale, 1});
  AddSprite(rays, data.sprites.Reward("sunburst"), 1).color = kSunburstTint;
  rays.SetLayer(layer);
  // One turn takes 12 s, or 30 degrees per second. Relative, because an absolute -360 is the pose
  // the rays already have; linear, so the speed does not dip where one turn meets the next.
  engine::Tweens::LocalRotate(rays.transform(), {0, 0, -360}, kSunburstTurn)
      ->SetRelative(true)
      ->SetEase(Ease::Linear)
      ->SetLoops(-1);
  return rays;
}

// The closed gift box: body and lid; its root carries the animator.
GameObject& BuildGiftBox(GameObject& root, const GameData& data, int layer, const char* name) {
  // Adds no animator itself. The coin panel attaches one to the returned root, while the reward
  // panel leaves its box closed. The name "Lid" is the path the clips use.
  GameObject& box = root.CreateChild(name);
  box.transform().SetLocalPosition(kGiftBoxPosition);
  GameObject& body = box.CreateChild("Box");
  AddSprite(body, data.sprites.Reward("gift_box"), 3);
  GameObject& lid = box.CreateChild("Lid");
  lid.transform().SetLocalPosition({kLidRest.x, kLidRest.y, 0});
  AddSprite(lid, data.sprites.Reward("gift_lid"), 4);
  // Has to follow the creation of body and lid to reach them both.
  box.SetLayerInChildren(layer);
  return box;
}

// Hands back through safeOut the child that texts and buttons belong under; the pointer is set on
// every call, so callers may use it straight afterwards.
engine::Canvas& BuildCanvas(GameObject& root, engine::Camera& camera, GameObject*& safeOut) {
  GameObject& canvasObject = root.CreateChild("Canvas");
  auto& canvas = AddScreenCanvas(canvasObject);
  canvas.worldCamera = &camera;
  Stretch(canvasObject);
  // Takes every tap, so none reaches the screens underneath.
  canvasObject.AddComponent<engine::Image>().color = engine::Color::Clear();
  GameObject& safe = canvasObject.CreateChild("SafeArea");
  safe.AddComponent<SafeArea>().panel = &Stretch(safe);
  safeOut = &safe;
  return canvas;
}

// A coin and a number side by side; the number is the display's first text.
GameObject& BuildAmount(GameObject& parent, const GameData& data, Vec2 position) {
  GameObject& amount = parent.CreateChild("CoinNum");
  Place(amount, position, kAmountSize);
  AddLabel(amount, "Number", "0", {40, 0}, {220, 110}, 96, engine::Color::Hex(0xffd166));
  GameObject& coin = amount.CreateChild("CoinIcon");
  Place(coin, {-114, 0}, {84, 84});
  auto& icon = coin.AddComponent<engine::Image>();
  icon.sprite = data.sprites.coin;
  icon.raycastTarget = false;
  return amount;
}

// Without a "coinBurst" entry the result is an empty template, which is passed on to CoinDirection
// as it is.
engine::Template CoinBurstTemplate(const GameData& data) {
  auto it = data.effects.find("coinBurst");
  if (it == data.effects.end()) return {};
  // A copy, captured by value, so the template does not depend on the effects table when it is
  // used later.
  const engine::ParticleSettings settings = it->second;
  return engine::Template("CoinBurst", [settings](GameObject& o) {
    o.AddComponent<engine::ParticleSystem>().settings = settings;
  });
}

// The labels are filled inside the Spawn callback and returned after it, so the callback has to
// run before Spawn returns.
CoinRewardLabels BuildCoinGetUI(engine::Application& app, const GameData& data) {
  CoinRewardLabels labels;
  app.Spawn("CoinGetUI", [&](GameObject& root) {
    root.transform().SetPosition(kCoinStagePosition);
    auto& screen = root.AddComponent<CoinGetUICtr>();
    engine::Camera& camera = BuildStage(root, data, kCoinStageLayer, kCoinCameraDepth);
    BuildSunburst(root, data, kCoinStageLayer);
    GameObject& box = BuildGiftBox(root, data, kCoinStageLayer, "CoinDirection");
    // Needs no trigger: the controller goes from Empty to Open by itself once the animator runs.
    box.AddComponent<engine::Animator>().controller = GiftBoxAnimations();
    auto& direction = box.AddComponent<CoinDirection>();
    direction._particle = CoinBurstTemplate(data);
    screen._coinDirection = &direction;

    GameObject* safe = nullptr;
    BuildCanvas(root, camera, safe);
    Localize(AddLabel(*safe, "Title", kCaptions.title, kTitlePosition, {600, 100}, 72,
                      engine::Color::White()),
             "present");
    GameObject& amount = BuildAmount(*safe, data, kAmountPosition);
    screen._coinNum = &amount;

    // The callback refers to the screen component on the panel's root, which is an ancestor of the
    // button.
    engine::Button& doubleButton = AddButton(
        *safe, "Btn_MultiCoin", data.sprites.buttonGreen, kDoublePosition, kWideButton,
        [&screen] { screen.Btn_MultiCoin(); }, kCaptions.doubleGift);
    AddAdBadge(doubleButton, data.sprites.Icon("ad"));
    screen._adsMultiBtn = &doubleButton.gameObject();
    labels._multiCoinGetText = ButtonCaption(doubleButton);

    engine::Button& close = AddButton(
        *safe, "Btn_UIClose", data.sprites.button, kClosePosition, kCloseButton,
        [&screen] { screen.Btn_UIClose(); }, kCaptions.close);
    // The caption exists because AddButton was given a text, so the pointer can be dereferenced.
    Localize(*ButtonCaption(close), "ok");
    screen._closeBtn = &close.gameObject();
    root.SetActive(false);
  });
  return labels;
}

// Uses the coin panel's stage parts, with the animator on the amount instead of the box, so coin
// and number pop together.
void BuildRewardUI(engine::Application& app, const GameData& data) {
  app.Spawn("RewardUI", [&](GameObject& root) {
    root.transform().SetPosition(kRewardStagePosition);
    auto& panel = root.AddComponent<RewardUIController>();
    engine::Camera& camera = BuildStage(root, data, kRewardStageLayer, kRewardCameraDepth);
    GameObject& rays = BuildSunburst(root, data, kRewardStageLayer);
    GameObject& box = BuildGiftBox(root, data, kRewardStageLayer, "AnimatedGiftBox");
    GameObject* safe = nullptr;
    BuildCanvas(root, camera, safe);
    engine::Text& congrats =
        Localize(AddLabel(*safe, "Congrats", kCaptions.congrats, kCongratsPosition, {600, 90}, 52,
                          engine::Color::Hex(0xffd166)),
                 "congrats");
    GameObject& amount = BuildAmount(*safe, data, kRewardAmountPosition);
    // Has no keys and no length: the amount stays as it was placed until the "Reward" trigger is
    // set.
    AnimationClip idle("Idle", 0, false);
    AnimationClip pop("Reward", 0.4f, false);
    // Swells to 1.3 at 0.2 s and is back at 1 by 0.4 s. Ending at its starting size matters
    // because no transition leads back to Idle.
    AddKeys(pop, "", AnimProperty::ScaleX, {{0, 1}, {0.2f, 1.3f}, {0.4f, 1}}, Ease::OutQuad);
    AddKeys(pop, "", AnimProperty::ScaleY, {{0, 1}, {0.2f, 1.3f}, {0.4f, 1}}, Ease::OutQuad);
    engine::AnimatorController controller;
    controller.AddState("Idle", idle);
    controller.AddState("Reward", pop);
    controller.SetDefaultState("Idle");
    controller.AddAnyStateTransition("Reward", engine::Condition::Trigger("Reward"));
    amount.AddComponent<engine::Animator>().controller = controller;
    engine::Button& rewardClose = AddButton(
        *safe, "RewardUIClose", data.sprites.button, kRewardClosePosition, kCloseButton,
        [&panel] { panel.Close(); }, kCaptions.rewardClose);
    Localize(*ButtonCaption(rewardClose), "ok");
    panel.animatedGiftBox = &box;
    panel.congratsText = &congrats.gameObject();
    panel.sunburst = &rays;
    panel.reward = &amount;
    // Finds the number label, the one text that BuildAmount creates. A text placed ahead of it
    // would be picked up instead.
    panel.rewardText = amount.GetComponentInChildren<engine::Text>();
    root.SetActive(false);
  });
}

}  // namespace

// Empty holds the closed box for 0.2 s, then Open follows. Counted from the animator's start, the
// shakes begin at 0.3, 1.0 and 1.7 s and the lid leaves at 2.6 s, which is 0.4 s before the
// credit.
engine::AnimatorController GiftBoxAnimations() {
  AnimationClip empty("Empty", 0.2f, false);
  AddRestPose(empty);

  // Three bouts of shaking, each with its sound; the lid flies off at 2.4 s with the burst,
  // so the credit at 3 s after the screen opened follows the reveal.
  AnimationClip open("Open", 2.8f, false);
  AddRestPose(open);
  for (float bout : {0.1f, 0.8f, 1.5f}) {
    // A bout lasts 0.4 s and starts and ends upright, so the box stands still for 0.3 s until the
    // next. The last one is over at 1.9 s, before the squash begins at 2.0 s.
    AddKeys(open, "", AnimProperty::EulerZ,
            {{bout, 0}, {bout + 0.1f, 9}, {bout + 0.2f, -9}, {bout + 0.3f, 7}, {bout + 0.4f, 0}},
            Ease::InOutSine);
    open.AddEvent(bout, "Anim_GiftBoxShake");
  }
  // Width and height move in opposite directions, so the box seems to keep its volume: 1.18 x 0.84
  // is about 0.99 and 0.92 x 1.1 about 1.01. The lid leaves at 2.4 s, during the stretch upwards.
  AddKeys(open, "", AnimProperty::ScaleX, {{2.0f, 1}, {2.3f, 1.18f}, {2.45f, 0.92f}, {2.7f, 1}});
  AddKeys(open, "", AnimProperty::ScaleY, {{2.0f, 1}, {2.3f, 0.84f}, {2.45f, 1.1f}, {2.7f, 1}});
  AddKeys(open, "Lid", AnimProperty::PositionY, {{2.4f, kLidRest.y}, {2.8f, kLidRest.y + 1.8f}},
          Ease::OutQuad);
  // The first value must equal kLidRest.x, which is 0, or the lid would drift sideways before it
  // flies off.
  AddKeys(open, "Lid", AnimProperty::PositionX, {{2.4f, 0}, {2.8f, 1.0f}}, Ease::OutQuad);
  AddKeys(open, "Lid", AnimProperty::EulerZ, {{2.4f, 0}, {2.8f, -28}}, Ease::OutQuad);
  open.AddEvent(2.4f, "Anim_CoinBurst");

  engine::AnimatorController c;
  c.AddState("Empty", empty);
  c.AddState("Open", open);
  c.SetDefaultState("Empty");
  // With no conditions, the exit time alone decides: Empty plays through once and Open starts.
  c.AddTransition("Empty", "Open", std::vector<engine::Condition>{}).SetExitTime(1);
  return c;
}

// The start screen's gift: an icon button under the coins that opens the reward panel.
void BuildDailyGift(engine::Application& app, const GameData& data) {
  // Adds the gift only if the start group and the reward panel are both found; otherwise it leaves
  // the start screen unchanged. It must therefore run after BuildRewardUI.
  UIManager* ui = app.FindComponent<UIManager>();
  RewardUIController* panel = app.FindComponent<RewardUIController>();
  engine::GameObject* start = ui ? ui->_groupStartUI.get() : nullptr;
  if (!start || !panel) return;
  // Sits on the start group, not on the button, so it stays active even when the button is
  // switched off.
  auto& gift = start->AddComponent<DailyGift>();
  DailyGift* g = &gift;
  engine::Button& button =
      AddButton(*start, "Btn_DailyGift", data.sprites.Reward("gift_box"), kDailyGiftPosition,
                kDailyGiftSize, [g] { g->Btn_DailyGift(); });
  gift._giftBtn = &button.gameObject();
  gift._rewardUI = panel;
}

// The order matters: BuildDailyGift looks for the reward panel, and the last step for the coin
// panel. Both panels are inactive by then, so the lookups rely on FindComponent returning
// components of inactive objects as well.
CoinRewardLabels BuildRewardScreens(engine::Application& app, const GameData& data) {
  app.Spawn("DailyRewardController",
            [](GameObject& o) { o.AddComponent<DailyRewardController>(); });
  CoinRewardLabels labels = BuildCoinGetUI(app, data);
  BuildRewardUI(app, data);
  BuildDailyGift(app, data);
  // The game-over screen has to be built before this call; if it is absent, the coin panel exists
  // but is not connected to it.
  if (auto* gameOver = app.FindComponent<GameOverUICtr>()) {
    gameOver->_coinGetUI = app.FindComponent<CoinGetUICtr>();
  }
  return labels;
}

}  // namespace game
