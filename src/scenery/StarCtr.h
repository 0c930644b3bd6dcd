// One star of the star field: a tinted twinkle of a random size that rocks back and forth for
// ever, starting after a delay. BGCtr moves and re-tints it when it has scrolled below the
// screen, so eleven copies fill the night sky.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/Sequence.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class StarCtr : public engine::Component {
 public:
  // Picks the size, builds the rocking and starts it `delayTime` seconds from now.
  void Init(float delayTime);
  void DestroyStar();

  // Designer-set: the picture that is tinted.
  engine::Ref<engine::SpriteRenderer> StarImage;

 protected:
  void OnDisable() override;

 private:
  engine::Routine StartAfter(float delayTime);

  engine::SequencePtr _seq;
};

}  // namespace game
