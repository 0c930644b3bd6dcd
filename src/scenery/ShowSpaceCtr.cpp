/*
 * Tints a sprite with each air colour it is sent: OnEnable subscribes and stores the id, because
 * OnDisable needs that id to end the subscription.
 */
#include "scenery/ShowSpaceCtr.h"

#include "engine/render/SpriteRenderer.h"
#include "scenery/BGCtr.h"

namespace game {

void ShowSpaceCtr::OnEnable() {
  colorSubscription_ =
      BGCtr::AirColorChange().Subscribe([this](engine::Color col) { FrameColorChange(col); });
}

void ShowSpaceCtr::OnDisable() {
  BGCtr::AirColorChange().Unsubscribe(colorSubscription_);
}

void ShowSpaceCtr::FrameColorChange(engine::Color col) {
  if (engine::SpriteRenderer* frame = _frameSpr.get()) frame->color = col;
}

}  // namespace game
