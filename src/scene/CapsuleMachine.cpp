#include "scene/CapsuleMachine.h"

#include <string>

#include "collection/GachaDirection.h"
#include "collection/GachaUICtr.h"
#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/CameraSizeFit.h"
#include "scene/Templates.h"
#include "scene/UiBuilders.h"
#include "screens/GameOverUICtr.h"
#include "screens/MatchAlpha.h"
#include "screens/SafeArea.h"

namespace game {
namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Ease;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Where the machine stands: far to the right of the tower, so only the panel's camera sees it.
constexpr Vec3 kPanelPosition{100, 0, 0};
// Local to the panel, which puts the machine at x 100, y 0.2 in the world.
constexpr Vec3 kMachinePosition{0, 0.2f, 0};
constexpr float kCameraSize = 5;
// Lower than the 3 and 4 of the reward stages, whose cameras therefore draw over this one.
constexpr float kCameraDepth = 2;
const engine::Color kBackdropColour = engine::Color::Hex(0xd9ccff);

// Layers the panel's camera draws: the machine (0), its moving parts (1), the capsule (5) and
// the decoration (8), which it stops drawing while a capsule opens.
constexpr int kMachineLayer = 0;
constexpr int kPartsLayer = 1;
constexpr int kCapsuleLayer = 5;
constexpr int kDecorationLayer = 8;
// Bits 0, 1, 5 and 8, so 1 + 2 + 32 + 256 = 291. A new part on another layer would not be drawn by
// this camera.
constexpr std::uint32_t kRestingCullingMask =
    (1u << kMachineLayer) | (1u << kPartsLayer) | (1u << kCapsuleLayer) | (1u << kDecorationLayer);

// One sprite of the machine, in the machine's local space.
struct Piece {
  // Becomes the child's object name and with it the path in the clips: rename "Dial" or a "Shine"
  // here and its keys no longer find it.
  const char* name;
  const char* sprite;
  Vec2 position;
  int layer;
  int sortingOrder;
};

// The capsule's halves go over the prize (orders 10 to 40) so a closed capsule hides it.
const Piece kPieces[] = {
    {"Floor", "floor", {0, -3.05f}, kMachineLayer, 1},
    {"Body", "body", {0, -1.45f}, kMachineLayer, 2},
    {"Globe", "globe", {0, 1.3f}, kPartsLayer, 3},
    {"Dial", "dial", {0.56f, -1.01f}, kPartsLayer, 4},
    {"PriceTag", "price_tag", {-0.85f, -1.05f}, kDecorationLayer, 4},
    {"Shine1", "shine", {-0.95f, 2.1f}, kDecorationLayer, 5},
    {"Shine2", "shine", {1.1f, 0.9f}, kDecorationLayer, 5},
    {"Shine3", "shine", {0.35f, 2.45f}, kDecorationLayer, 5},
};
constexpr Vec2 kPriceTextPosition{-0.7f, -1.02f};
constexpr float kPriceTextSize = 0.34f;
const engine::Color kPriceTextColour = engine::Color::Hex(0x7a4a00);

// The capsule comes out of the outlet; the prize appears where the opened capsule stands.
constexpr Vec2 kOutlet{-0.8f, -2.24f};
// The drop from the outlet is short: from -2.24 to -2.42, or 0.18 units.
constexpr float kTrayY = -2.42f;
constexpr Vec2 kOpenSpot{0, -0.6f};
// Distance of a half's centre from the capsule's centre, up for the top and down for the bottom.
// The rest pose, the Open clip and BuildMachine share it, so the closed capsule looks the same in
// them.
constexpr float kHalfOffset = 0.34f;
// Above the machine's pieces, which end at 5, and below the prize's range, so the prize stands in
// front of the bottom half while the top at 45 covers it.
constexpr int kCapsuleBottomOrder = 6;
constexpr int kCapsuleTopOrder = 45;

// The panel's screen, in reference pixels.
constexpr Vec2 kButtonPosition{0, -390};
constexpr Vec2 kButtonSize{400, 130};
// The way out before a draw: in the top left corner, across from the balance.
constexpr Vec2 kCloseCorner{0, 1};
constexpr Vec2 kClosePosition{20, -14};
constexpr Vec2 kCloseSize{84, 84};
constexpr Vec2 kNewMarkPosition{-150, 200};
constexpr Vec2 kNewMarkSize{180, 90};
const engine::Color kNewMarkColour{1, 1, 1, 1};
const engine::Color kUnaffordableTint{0.62f, 0.62f, 0.68f, 1};
const engine::Color kPriceColour = engine::Color::White();
const engine::Color kUnaffordablePriceColour = engine::Color::Hex(0xff3b4f);
// Keys of the captions in the language table.
const char* const kTitleKey = "capsule";
const char* const kOpenKey = "open";
const char* const kCloseKey = "ok";
const char* const kNewKey = "new";
constexpr Vec2 kNewCaptionPosition{0, 4};
constexpr Vec2 kNewCaptionSize{140, 60};
constexpr float kNewCaptionFont = 40;
const char* const kPriceCaption = "100";
// The prize's name at the reveal, over the machine's floor just above the button; a long name
// with its "new" takes two lines.
constexpr Vec2 kPrizeNamePosition{0, -262};
constexpr Vec2 kPrizeNameSize{600, 120};
constexpr float kPrizeNameFont = 40;

// Appends to whatever the curve already holds, so the clips lay down the rest pose first and add
// the movement in later calls. One call gives its keys a single ease; a curve that mixes eases
// uses AddKey directly, as the capsule's fall does.
void AddKeys(AnimationClip& clip, const std::string& path, AnimProperty property,
             std::initializer_list<std::pair<float, float>> keys, Ease ease = Ease::Linear) {
  for (const auto& [time, value] : keys) clip.AddKey(path, property, time, value, ease);
}

// The capsule hidden in the outlet, the prize not yet shown, the dial at rest.
void AddRestPose(AnimationClip& clip) {
  // Keys at time 0 put back what an earlier Open moved. The prize's height is left out, because at
  // scale 0 it can't be seen.
  AddKeys(clip, "Dial", AnimProperty::EulerZ, {{0, 0}});
  AddKeys(clip, "Capsule", AnimProperty::PositionX, {{0, kOutlet.x}});
  AddKeys(clip, "Capsule", AnimProperty::PositionY, {{0, kOutlet.y}});
  AddKeys(clip, "Capsule", AnimProperty::ScaleX, {{0, 0}});
  AddKeys(clip, "Capsule", AnimProperty::ScaleY, {{0, 0}});
  AddKeys(clip, "Capsule/Top", AnimProperty::PositionX, {{0, 0}});
  AddKeys(clip, "Capsule/Top", AnimProperty::PositionY, {{0, kHalfOffset}});
  AddKeys(clip, "Capsule/Top", AnimProperty::EulerZ, {{0, 0}});
  AddKeys(clip, "Capsule/Bottom", AnimProperty::PositionY, {{0, -kHalfOffset}});
  AddKeys(clip, "Prize", AnimProperty::ScaleX, {{0, 0}});
  AddKeys(clip, "Prize", AnimProperty::ScaleY, {{0, 0}});
}

}  // namespace

// Two states: Idle loops, Open plays once when the "Open" trigger is set. No transition leads back
// to Idle, so Open has to end in a pose that can stay on screen, with the prize out and the
// capsule apart.
engine::AnimatorController CapsuleMachineAnimations() {
  AnimationClip idle("Idle", 1.6f, true);
  AddRestPose(idle);
  for (const char* shine : {"Shine1", "Shine2", "Shine3"}) {
    for (AnimProperty axis : {AnimProperty::ScaleX, AnimProperty::ScaleY}) {
      // Shrinks to 0.55 halfway and is back at 1 when the 1.6 s clip ends, so the loop has no
      // visible seam.
      AddKeys(idle, shine, axis, {{0, 1}, {0.8f, 0.55f}, {1.6f, 1}}, Ease::InOutSine);
    }
  }

  // Dial 0 - 1 s, fall 1 - 1.5 s, hop to the front 1.6 - 2.2 s, open 2.3 s, prize 2.5 - 3.0 s,
  // the button back at 3.4 s.
  AnimationClip open("Open", 3.5f, false);
  // Holds parts still until their own keys begin: the capsule has scale 0 at 0 s and again at 1.0
  // s, so it stays hidden while the dial turns.
  AddRestPose(open);
  // Ends at 360 degrees, which looks the same as 0, so a restart from the rest pose shows no jump
  // in the dial.
  AddKeys(open, "Dial", AnimProperty::EulerZ, {{0, 0}, {0.5f, 180}, {1.0f, 360}}, Ease::InOutSine);
  // The repeated 0.55 at 1.6 s holds the size through the fall; without it the growth to 1.5 would
  // already begin at 1.2 s.
  AddKeys(open, "Capsule", AnimProperty::ScaleX, {{1.0f, 0}, {1.2f, 0.55f}, {1.6f, 0.55f}});
  AddKeys(open, "Capsule", AnimProperty::ScaleY, {{1.0f, 0}, {1.2f, 0.55f}, {1.6f, 0.55f}});
  // Waits at the outlet until 1.2 s, is on the tray at 1.5 s, rests there until 1.6 s and then
  // rises from -2.42 to -0.6 by 2.2 s.
  open.AddKey("Capsule", AnimProperty::PositionY, 1.2f, kOutlet.y)
      .AddKey("Capsule", AnimProperty::PositionY, 1.5f, kTrayY, Ease::OutBounce)
      .AddKey("Capsule", AnimProperty::PositionY, 1.6f, kTrayY, Ease::OutBack)
      .AddKey("Capsule", AnimProperty::PositionY, 2.2f, kOpenSpot.y);
  // Runs over the same 1.6 to 2.2 s as the rise and the growth to 1.5, so the three read as one
  // hop towards the viewer.
  AddKeys(open, "Capsule", AnimProperty::PositionX, {{1.6f, kOutlet.x}, {2.2f, kOpenSpot.x}},
          Ease::OutQuad);
  AddKeys(open, "Capsule", AnimProperty::ScaleX, {{2.2f, 1.5f}});
  AddKeys(open, "Capsule", AnimProperty::ScaleY, {{2.2f, 1.5f}});
  // The key at 2.3 s keeps the capsule shut until then. Offsets are in the capsule's space, now
  // scaled by 1.5: the top's climb of 1.16 and shift of 0.7 appear as 1.74 and 1.05 machine units.
  AddKeys(open, "Capsule/Top", AnimProperty::PositionY, {{2.3f, kHalfOffset}, {2.7f, 1.5f}},
          Ease::OutQuad);
  AddKeys(open, "Capsule/Top", AnimProperty::PositionX, {{2.3f, 0}, {2.7f, 0.7f}}, Ease::OutQuad);
  // Turning to 330 ends in the same pose as -30 but spins the top nearly a full turn on the way.
  AddKeys(open, "Capsule/Top", AnimProperty::EulerZ, {{2.3f, 0}, {2.7f, 330}}, Ease::OutQuad);
  AddKeys(open, "Capsule/Bottom", AnimProperty::PositionY, {{2.3f, -kHalfOffset}, {2.6f, -0.5f}});
  // Lifts the prize from -0.6 to 0.3 while it grows to 1.4, starting 0.2 s after the halves begin
  // to part.
  AddKeys(open, "Prize", AnimProperty::PositionY, {{2.5f, kOpenSpot.y}, {3.0f, kOpenSpot.y + 0.9f}},
          Ease::OutBack);
  for (AnimProperty axis : {AnimProperty::ScaleX, AnimProperty::ScaleY}) {
    AddKeys(open, "Prize", axis, {{2.5f, 0}, {3.0f, 1.4f}}, Ease::OutBack);
  }
  // The times follow the keys above: 1.0 s is when the capsule starts to grow, 2.3 s when the
  // halves part, 2.9 s just before the prize reaches its place. Move an event along with its keys
  // when retiming.
  open.AddEvent(0.05f, "Anim_DialRotate")
      .AddEvent(1.0f, "Anim_BallFall")
      .AddEvent(2.3f, "Anim_BallOpen")
      .AddEvent(2.9f, "Anim_ItemGet")
      .AddEvent(3.4f, "Anim_UIShow");

  engine::AnimatorController c;
  c.AddState("Idle", idle);
  c.AddState("Open", open);
  c.SetDefaultState("Idle");
  c.AddAnyStateTransition("Open", engine::Condition::Trigger("Open"));
  return c;
}

namespace {

// Sets no layer; callers do that themselves, per object or for a whole subtree once it is
// complete.
engine::SpriteRenderer& AddSprite(GameObject& o, const engine::SpritePtr& sprite, int order) {
  auto& renderer = o.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = sprite;
  renderer.sortingOrder = order;
  return renderer;
}

// Puts the animator on the parent of the animated children, so clip paths such as "Capsule/Top"
// start from here. Returns the GachaDirection for the caller to hand to GachaUICtr.
GachaDirection& BuildMachine(GameObject& panel, const GameData& data) {
  GameObject& machine = panel.CreateChild("GachaMachine");
  machine.transform().SetLocalPosition({kMachinePosition.x, kMachinePosition.y, 0});
  for (const Piece& piece : kPieces) {
    GameObject& o = machine.CreateChild(piece.name);
    o.transform().SetLocalPosition({piece.position.x, piece.position.y, 0});
    AddSprite(o, data.sprites.Capsule(piece.sprite), piece.sortingOrder);
    o.SetLayer(piece.layer);
  }
  GameObject& price = machine.CreateChild("PriceText");
  price.transform().SetLocalPosition({kPriceTextPosition.x, kPriceTextPosition.y, 0});
  auto& priceText = price.AddComponent<engine::WorldText>();
  priceText.text = kPriceCaption;
  priceText.fontSize = kPriceTextSize;
  priceText.size = {1.0f, 0.5f};
  priceText.color = kPriceTextColour;
  // The same layer as the price tag, so text and tag disappear together when the camera drops the
  // decoration.
  price.SetLayer(kDecorationLayer);

  GameObject& capsule = machine.CreateChild("Capsule");
  // Posed as at rest, so the first frame before the animator runs shows no capsule either.
  capsule.transform().SetLocalPosition({kOutlet.x, kOutlet.y, 0});
  capsule.transform().SetLocalScale({0, 0, 1});
  GameObject& top = capsule.CreateChild("Top");
  top.transform().SetLocalPosition({0, kHalfOffset, 0});
  AddSprite(top, data.sprites.Capsule("capsule_top"), kCapsuleTopOrder);
  GameObject& bottom = capsule.CreateChild("Bottom");
  bottom.transform().SetLocalPosition({0, -kHalfOffset, 0});
  AddSprite(bottom, data.sprites.Capsule("capsule_bottom"), kCapsuleBottomOrder);
  // Comes after both halves are created, so that it reaches them.
  capsule.SetLayerInChildren(kCapsuleLayer);

  // An empty holder without a renderer of its own; GachaDirection receives it as _boxContent.
  GameObject& prize = machine.CreateChild("Prize");
  prize.transform().SetLocalPosition({kOpenSpot.x, kOpenSpot.y, 0});
  prize.transform().SetLocalScale({0, 0, 1});

  auto& animator = machine.AddComponent<engine::Animator>();
  animator.controller = CapsuleMachineAnimations();
  auto& direction = machine.AddComponent<GachaDirection>();
  direction._boxContent = &prize;
  // The prize frames are the carousel's entries.
  direction._partsBase = PartsEntryTemplate(data);
  direction._blockBase = BlockEntryTemplate(data);
  return direction;
}

engine::Camera& BuildCamera(GameObject& panel) {
  GameObject& o = panel.CreateChild("StaticCamera");
  o.transform().SetLocalPosition({0, 0, -10});
  auto& camera = o.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;
  camera.depth = kCameraDepth;
  // Paints over what lower cameras drew, so the screens underneath do not show through.
  camera.clearFlags = engine::CameraClear::SolidColor;
  camera.backgroundColor = kBackdropColour;
  camera.cullingMask = kRestingCullingMask;
  // Sized as the play camera is, so the machine grows with the screen as its canvas does and
  // keeps clear of the title and the button on every shape.
  auto& fit = o.AddComponent<CameraSizeFit>();
  fit._camera = &camera;
  fit.baseOrthographicSize = kCameraSize;
  return camera;
}

// A face of the panel's button, filling the button.
GameObject& AddFace(GameObject& button, const std::string& name, const engine::SpritePtr& sprite,
                    const std::string& captionKey, Vec2 captionPosition) {
  GameObject& face = button.CreateChild(name);
  Stretch(face);
  auto& image = face.AddComponent<engine::Image>();
  image.sprite = sprite;
  image.preserveAspect = true;
  // The face covers the whole button and would otherwise catch the pointer in place of the
  // button's own image.
  image.raycastTarget = false;
  AddCaption(face, "Caption", captionKey, captionPosition, {200, 90}, 50, engine::Color::White());
  return face;
}

void BuildCanvas(GameObject& panel, const GameData& data, GachaUICtr& ui, engine::Camera& camera) {
  GameObject& root = panel.CreateChild("GachaCanvas");
  AddScreenCanvas(root).worldCamera = &camera;
  Stretch(root);
  // Takes every tap, so none reaches the game-over screen underneath.
  root.AddComponent<engine::Image>().color = engine::Color::Clear();
  GameObject& safe = root.CreateChild("SafeArea");
  safe.AddComponent<SafeArea>().panel = &Stretch(safe);
  AddCaption(safe, "Title", kTitleKey, {0, 420}, {600, 90}, 64, kLabelColour);

  GameObject& coins = safe.CreateChild("Coins");
  Pin(coins, {1, 1}, {-24, -20}, {280, 90});
  GameObject& icon = coins.CreateChild("CoinIcon");
  Pin(icon, {1, 0.5f}, {0, 0}, {56, 56});
  icon.AddComponent<engine::Image>().sprite = data.sprites.coin;
  engine::Text& coinText = AddLabel(coins, "CoinText", "0", {-40, 0}, {190, 56}, 44);
  coinText.alignment = engine::TextAlign::MiddleRight;

  engine::Button& button = AddButton(safe, "Btn_BoxOpenClose", nullptr, kButtonPosition,
                                     kButtonSize, [&ui] { ui.Btn_BoxOpenClose(); });
  // The button's own image only catches the pointer; its faces are drawn by its children.
  button.gameObject().GetComponent<engine::Image>()->color = engine::Color::Clear();
  GameObject& open = AddFace(button.gameObject(), "BtnOpen", data.sprites.Capsule("button_open"),
                             kOpenKey, {-80, 6});
  GameObject& priceIcon = open.CreateChild("CoinIcon");
  Place(priceIcon, {54, 6}, {46, 46});
  priceIcon.AddComponent<engine::Image>().sprite = data.sprites.coin;
  engine::Text& price =
      AddLabel(open, "Price", kPriceCaption, {124, 6}, {92, 60}, 42, kPriceColour);
  GameObject& close = AddFace(button.gameObject(), "BtnClose", data.sprites.Capsule("button_close"),
                              kCloseKey, {0, 6});

  engine::Button& leave = AddButton(safe, "Btn_GachaClose", data.sprites.Icon("close"), {},
                                    kCloseSize, [&ui] { ui.Btn_GachaClose(); });
  auto* leaveRect = leave.gameObject().GetComponent<engine::RectTransform>();
  leaveRect->SetAnchors(kCloseCorner, kCloseCorner);
  leaveRect->SetPivot(kCloseCorner);
  leaveRect->SetAnchoredPosition(kClosePosition);
  ui._closeBtn = &leave.gameObject();

  GameObject& mark = safe.CreateChild("NewMark");
  Place(mark, kNewMarkPosition, kNewMarkSize);
  auto& markImage = mark.AddComponent<engine::Image>();
  markImage.sprite = data.sprites.Capsule("new_mark");
  markImage.color = kNewMarkColour;
  markImage.raycastTarget = false;
  // The badge is blank; its word is a caption in the device's language that fades with it.
  AddCaption(mark, "Caption", kNewKey, kNewCaptionPosition, kNewCaptionSize, kNewCaptionFont,
             engine::Color::White())
      .gameObject()
      .AddComponent<MatchAlpha>()
      .source = &markImage;

  engine::Text& prizeName = AddLabel(safe, "PrizeName", "", kPrizeNamePosition, kPrizeNameSize,
                                     kPrizeNameFont, engine::Color::White());
  prizeName.shrinkToFit = true;
  prizeName.gameObject().SetActive(false);

  ui._btn = &button.gameObject();
  ui._btnOpen = &open;
  ui._btnClose = &close;
  ui._btnOpenImage = open.GetComponent<engine::Image>();
  ui._priceText = &price;
  ui._newMark = &markImage;
  ui._coinText = &coinText;
  ui._prizeName = &prizeName;
}

}  // namespace

void BuildCapsuleMachine(engine::Application& app, const GameData& data) {
  GameObject& panel = app.Spawn("GachaUI", [&](GameObject& root) {
    root.transform().SetPosition(kPanelPosition);
    auto& ui = root.AddComponent<GachaUICtr>();
    GachaDirection& direction = BuildMachine(root, data);
    engine::Camera& camera = BuildCamera(root);
    BuildCanvas(root, data, ui, camera);
    ui._gachaDirection = &direction;
    ui._staticCamera = &camera;
    ui.unaffordableTint = kUnaffordableTint;
    ui.priceColour = kPriceColour;
    ui.unaffordablePriceColour = kUnaffordablePriceColour;
    root.SetActive(false);
  });
  auto* gameOver = app.FindComponent<GameOverUICtr>();
  if (!gameOver) return;
  gameOver->_gachaUI = &panel;
  // Left before a draw, the machine is offered again on the game-over screen it came from.
  panel.GetComponent<GachaUICtr>()->onClosed = [screen = engine::Ref<GameOverUICtr>(gameOver)] {
    if (screen) engine::SetActiveIfAlive(screen->_itemGetBtn, true);
  };
}

}  // namespace game
