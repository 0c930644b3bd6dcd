// One cloud of the cloud field. Its swaying part drifts sideways and back for ever, starting
// after a delay so the clouds do not sway in step. BGCtr moves the cloud up when it has
// scrolled below the screen, so six copies fill the whole climb.
#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/Sequence.h"

namespace game {

class CloudCtr : public engine::Component {
 public:
  // Builds the sway and starts it `delayTime` seconds from now.
  void Init(float delayTime);
  void DestroyCloud();

  // Designer-set: the object of the part that sways.
  engine::Ref<engine::GameObject> _cloudTf;

 protected:
  void OnDisable() override;

 private:
  engine::Routine StartAfter(float delayTime);

  engine::SequencePtr _cloudSeq;
};

}  // namespace game
