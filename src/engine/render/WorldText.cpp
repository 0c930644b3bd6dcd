/*
 * Counts a label as hidden when its text is fully transparent too.
 */
#include "engine/render/WorldText.h"

#include "engine/GameObject.h"

namespace engine {

bool WorldText::IsVisible() const {
  return enabled() && gameObject().IsActiveInHierarchy() && !text.empty() && color.a > 0;
}

}  // namespace engine
