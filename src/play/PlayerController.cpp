#include "play/PlayerController.h"

#include "engine/ClassLevel.h"

namespace game {
namespace {

engine::ClassLevel<bool> g_isPlay(false);
engine::ClassLevel<std::shared_ptr<engine::ObservableInt>> g_stack(
    [] { return std::make_shared<engine::ObservableInt>(0); });
engine::ClassLevel<engine::Event<>> g_died;
engine::ClassLevel<engine::Event<>> g_landed;

}  // namespace

bool& PlayerController::isPlay() { return *g_isPlay; }
engine::ObservableInt& PlayerController::PlayerStackProperty() { return **g_stack; }
engine::Event<>& PlayerController::PlayerDiedCall() { return *g_died; }
engine::Event<>& PlayerController::PlayerLandBlockCall() { return *g_landed; }

void PlayerController::CharaDead() {
  isPlay() = false;
  PlayerDiedCall().Raise();
}

void PlayerController::CharaLandBlock() { PlayerLandBlockCall().Raise(); }

void PlayerController::Start() {
  // Subscribers of the previous holder are not carried over.
  *g_stack = std::make_shared<engine::ObservableInt>(0);
}

}  // namespace game
