// A perfect-landing marker: a copy of the block sprite with a glow material. Seven of them form a
// ring that follows the recent blocks of a combo; each glows briefly when the combo grows.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/tween/Sequence.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class BlockEffect : public engine::Component {
 public:
  // Name of the marker material's glow property.
  static constexpr const char* shPropId = "_Glow";

  int JustNum = 0;  // combo number of the block the marker is on
  // Restarts the glow from its beginning.
  void JustEffect();

  engine::Ref<engine::SpriteRenderer> _spRdr;  // designer-set

 protected:
  void OnEnable() override;

 private:
  float EffectMaterial() const;
  void SetEffectMaterial(float value);

  engine::SequencePtr _sequence;
};

}  // namespace game
