/*
 * Moves the body by speed times the fixed time step until it reaches or nears x = 0, then places
 * it exactly there.
 */
#include "play/BlockMovement.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

void BlockMovement::SetShouldMove(bool move) {
  shouldMove = move;
  SetEnabled(move);
}

void BlockMovement::FixedUpdate() {
  engine::Rigidbody2D* rb = _rb.get();
  if (!shouldMove || !rb) return;
  const engine::Vec2 pos = rb->position();
  float step = app().time().fixedDeltaTime() * speed * direction;
  // With a step of 0.05, a block at -0.08 would reach -0.03, inside the 0.04 threshold, so it
  // stops now.
  const bool stop = (pos.x >= 0 && direction == 1) || std::fabs(pos.x + step) < _thresholdBlock ||
                    (pos.x <= 0 && direction == -1);
  if (stop) {
    rb->SetPosition({0, pos.y});
    SetShouldMove(false);
    step = 0;
  }
  rb->MovePosition(rb->position() + engine::Vec2{step, 0});
}

}  // namespace game
