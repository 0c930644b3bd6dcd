/*
 * Copies the source image's alpha to the label on the same object, at start and on each update,
 * leaving its other colour channels alone.
 */
#include "screens/MatchAlpha.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void MatchAlpha::Start() {
  Update();
}

void MatchAlpha::Update() {
  const engine::Image* image = source.get();
  engine::Text* label = gameObject().GetComponent<engine::Text>();
  if (image && label) label->color.a = image->color.a;
}

}  // namespace game
