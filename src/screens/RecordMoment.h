// The moment a run passes the best score held when it began: the BEST box flashes, a sound plays
// and a word ("NEW BEST!") pops up between the score and the tower. Once per run, a continue
// included; never while the best is still 0, since then every first landing would be one.
#pragma once

#include "core/GameState.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/tween/Sequence.h"
#include "scenery/SoundManager.h"

namespace engine {
class Image;
}

namespace game {

// How the moment looks and how long each part lasts (the scene's table holds the values).
struct RecordMomentLook {
  float flashSeconds = 0;  // one swing of the plate to the flash colour (and as long back)
  int flashes = 0;
  engine::Color flashColour;
  float wordIn = 0;       // seconds of the word's fade and pop in
  float wordHold = 0;     // seconds it stays
  float wordOut = 0;      // seconds of its fade out
  float wordPopFrom = 0;  // the word's scale as it starts to pop in
};

class RecordMoment : public engine::Component {
 public:
  // Whether this run has had its moment.
  bool HasFired() const { return fired_; }

  // Designer-set.
  engine::Ref<engine::Image> _bestPlate;  // the plate of the BEST box
  engine::Ref<engine::GameObject> _word;  // the word, on a canvas group
  SoundPtr newBest;
  RecordMomentLook look;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGameStateChanged(GameState newState, GameState oldState);
  void OnLanded();
  void Play();
  engine::SequencePtr Sequence();

  int bestAtStart_ = 0;  // the best score when the run began; 0 before it begins
  bool fired_ = false;
  engine::SequencePtr sequence_;
  engine::SubscriptionId stateSubscription_ = 0;
  engine::SubscriptionId landSubscription_ = 0;
};

}  // namespace game
