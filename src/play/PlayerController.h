// The player's side of the stacking play. Builds the chosen character (with its accessory) at the
// tip of the drop rig, lets it drop when play starts, turns taps into jumps, and owns the run's
// stack count and the class-level events through which the game learns that the character
// landed on a new block or died. On a continue it brings the character back to the rig.
#pragma once

#include <memory>

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/Ref.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Animator;
}

namespace game {

class CharaCtr;

class PlayerController : public engine::Component {
 public:
  // Taps and block contacts are live. Class-level: survives a scene reload.
  static bool& isPlay();
  // The stack count of the run; a new holder with value 0 at every scene start.
  static engine::ObservableInt& PlayerStackProperty();
  static engine::Event<>& PlayerDiedCall();
  static engine::Event<>& PlayerLandBlockCall();

  // Called by the character body on a strike: play stops, then PlayerDiedCall is raised.
  static void CharaDead();
  // Called by the character body after a landing on a new block.
  static void CharaLandBlock();

  CharaCtr* Chara() const { return charaCtr.get(); }

  // Designer-set: the rig's top anchor, its animated part (trigger "drop"), and its tip. The
  // animated part may hang from an object of its own below the anchor (see HangRig).
  engine::Ref<engine::GameObject> _keitoBasePos;
  engine::Ref<engine::Animator> _keitoAnim;
  engine::Ref<engine::GameObject> _keitoTip;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  // The rig hangs from the new screen's top, with the character at its tip while it waits there.
  void OnScreenChanged() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void BuildCharacter();
  // Ties the rig's anchor to the top of the screen's safe area, and the object the animated part
  // hangs from (when it is not the anchor) halfway between the reference screen's top edge and
  // this screen's.
  void HangRig();
  void PlaceAtTip();
  void DropStart();
  void BringBack();

  engine::Ref<CharaCtr> charaCtr;
  engine::SequencePtr dropSequence_;
  bool held_ = false;  // the character waits at the rig's tip (before its drop)
  engine::SubscriptionId stateSubscription_ = 0;
};

}  // namespace game
