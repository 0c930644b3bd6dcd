#include "play/RigRope.h"

#include <algorithm>

namespace game {

void RigRope::Stretch() {
  const engine::GameObject* anchor = _anchor.get();
  const engine::GameObject* rig = gameObject().parent();
  if (!anchor || !rig || strandHeight <= 0) return;
  // The rig is never scaled or turned, so its local heights are world heights.
  const float tie = rig->transform().position().y + tieY;
  const float length = std::max(0.0f, anchor->transform().position().y - tie);
  transform().SetLocalScale({1, length / strandHeight, 1});
  transform().SetLocalPosition({0, tieY + length / 2, 0});
}

}  // namespace game
