// The pickup of a coin carried by a block. Touched by the character, it marks itself collected
// for the next landing and sinks into its block; touched by another block, it sinks and is gone
// without paying.
#pragma once

#include "engine/Component.h"

namespace game {

class CoinCtr : public engine::Component {
 public:
  float sinkSeconds = 0.3f;  // designer-set: the sink into the block once touched

 protected:
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  void SinkAndVanish();

  bool sinking_ = false;
};

}  // namespace game
