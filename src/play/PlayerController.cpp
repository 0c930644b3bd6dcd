#include "play/PlayerController.h"

#include "collection/CharacterManager.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "play/CameraSizeFit.h"
#include "play/CharaCtr.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

engine::ClassLevel<bool> g_isPlay(false);
engine::ClassLevel<std::shared_ptr<engine::ObservableInt>> g_stack([] {
  return std::make_shared<engine::ObservableInt>(0);
});
engine::ClassLevel<engine::Event<>> g_died;
engine::ClassLevel<engine::Event<>> g_landed;

constexpr float kRigHideDelay = 3.0f;
// The same height as the first key of the rig's Drop clip; if the two differ, the rig jumps as the
// drop begins.
constexpr engine::Vec3 kRigHangingPosition{0, -5, 0};

}  // namespace

bool& PlayerController::isPlay() {
  return *g_isPlay;
}
engine::ObservableInt& PlayerController::PlayerStackProperty() {
  return **g_stack;
}
engine::Event<>& PlayerController::PlayerDiedCall() {
  return *g_died;
}
engine::Event<>& PlayerController::PlayerLandBlockCall() {
  return *g_landed;
}

void PlayerController::CharaDead() {
  // Cleared before the event is raised, so subscribers already see play as stopped.
  isPlay() = false;
  PlayerDiedCall().Raise();
}

void PlayerController::CharaLandBlock() {
  PlayerLandBlockCall().Raise();
}

void PlayerController::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
}

void PlayerController::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
}

void PlayerController::Start() {
  HangRig();
  BuildCharacter();
  // Subscribers of the previous holder are not carried over.
  *g_stack = std::make_shared<engine::ObservableInt>(0);
}

void PlayerController::BuildCharacter() {
  CharacterManager* catalogue = CharacterManager::Instance();
  if (!catalogue || !catalogue->charaInfo || catalogue->charaInfo->Items.empty()) return;
  const auto& characters = catalogue->charaInfo->Items;
  const int chara = catalogue->WornIndex(ItemCategory::Character);
  engine::GameObject& body = app().Instantiate(characters[chara].obj, &gameObject());
  charaCtr = body.GetComponent<CharaCtr>();
  if (CharaCtr* c = charaCtr.get()) c->RbSwitch(false);
  PlaceAtTip();
  held_ = true;

  if (!catalogue->partsInfo) return;
  const auto& parts = catalogue->partsInfo->Items;
  const int part = catalogue->WornIndex(ItemCategory::Parts);
  if (part >= 1) {
    engine::GameObject& worn = app().Instantiate(parts[part].obj, &body);
    worn.transform().SetLocalPosition({0, 0, 0});
  }
}

void PlayerController::PlaceAtTip() {
  CharaCtr* chara = charaCtr.get();
  const engine::GameObject* tip = _keitoTip.get();
  if (!chara) return;
  chara->transform().SetPosition({0, tip ? tip->transform().position().y : 0, 0});
  chara->transform().SetEulerAngles({0, 0, 0});
}

void PlayerController::Update() {
  CharaCtr* chara = charaCtr.get();
  if (!isPlay() || !chara || app().services().IsOverlayOpen()) return;
  // A tap in the air is dropped, not saved for the landing.
  if (app().input().IsTapPressed() && chara->isGround()) chara->JumpStart();
}

void PlayerController::OnGameStateChanged(GameState newState, GameState) {
  if (newState == GameState::Playing) {
    DropStart();
  } else if (newState == GameState::Continue) {
    BringBack();
  }
}

void PlayerController::OnScreenChanged() {
  if (!held_) return;
  HangRig();
  PlaceAtTip();
}

void PlayerController::DropStart() {
  held_ = false;
  CharaCtr* chara = charaCtr.get();
  if (chara) chara->StartShake();
  if (engine::Animator* rig = _keitoAnim.get()) rig->SetTrigger("drop");
  PlayEffect(&SoundManager::startShake);
  if (dropSequence_) dropSequence_->Kill();
  dropSequence_ = engine::Tweens::NewSequence(app());
  dropSequence_->SetLink(gameObject());
  // Taps go live when the character's body drops, so the two waits are one value.
  dropSequence_->AppendInterval(chara ? chara->dropDelay : 0);
  dropSequence_->AppendCallback([] { isPlay() = true; });
  dropSequence_->AppendInterval(kRigHideDelay);
  dropSequence_->AppendCallback([this] {
    if (engine::Animator* rig = _keitoAnim.get()) rig->gameObject().SetActive(false);
  });
}

void PlayerController::HangRig() {
  engine::GameObject* base = _keitoBasePos.get();
  if (!base) return;
  const engine::Camera* camera = engine::Camera::Main(app());
  if (!camera) {
    base->transform().SetPosition({0, 0, 0});
    return;
  }
  // The anchor is the top of the screen's safe area: nothing of the rig reaches under a notch.
  const engine::Screen& screen = app().screen();
  const float safeTop =
      screen.height > 0 ? (screen.safeArea.y + screen.safeArea.height) / screen.height : 1;
  base->transform().SetPosition({0, camera->ViewportToWorldPoint({1, safeTop, 0}).y, 0});
  // The rig itself hangs from halfway between the reference screen's top edge and this screen's:
  // on a taller screen the claw keeps near its place over the tower, in the middle of the start
  // screen's free band, and only its rope grows up to the anchor.
  engine::Animator* rig = _keitoAnim.get();
  engine::GameObject* hanger = rig ? rig->gameObject().parent() : nullptr;
  if (!hanger || hanger == base) return;
  const auto* fit = camera->gameObject().GetComponent<CameraSizeFit>();
  const float referenceTop = fit ? fit->baseOrthographicSize : camera->orthographicSize;
  const float size = camera->orthographicSize;
  // As a viewport height, so on the reference screen it is the top edge exactly (1) and the rig
  // hangs where the anchor is, to the last bit.
  const float hangFrom = size > 0 ? 0.5f + (referenceTop + size) / (4 * size) : 1;
  hanger->transform().SetPosition({0, camera->ViewportToWorldPoint({1, hangFrom, 0}).y, 0});
}

void PlayerController::BringBack() {
  // The rig hangs from the top of the screen as it is now: the camera has climbed with the tower.
  HangRig();
  CharaCtr* chara = charaCtr.get();
  if (chara) {
    chara->gameObject().SetActive(true);
    chara->RbSwitch(false);  // held at the tip until the drop, as at the start
  }
  if (engine::Animator* rig = _keitoAnim.get()) {
    rig->transform().SetLocalPosition(kRigHangingPosition);
    rig->gameObject().SetActive(true);
  }
  PlaceAtTip();
  held_ = true;
}

}  // namespace game
