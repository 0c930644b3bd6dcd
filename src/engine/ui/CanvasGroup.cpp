#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

float CanvasGroup::EffectiveAlpha() const {
  return CombinedGroups(gameObject()).alpha;
}

GroupState ApplyGroups(GroupState state, const GameObject& object) {
  for (const auto& c : object.components()) {
    const auto* group = ComponentAs<const CanvasGroup>(c.get());
    if (!group || !group->enabled()) continue;
    state.alpha *= Clamp01(group->alpha);
    state.interactable = state.interactable && group->interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
  }
  return state;
}

GroupState CombinedGroups(const GameObject& object) {
  GroupState state;
  for (const GameObject* o = &object; o; o = o->parent()) state = ApplyGroups(state, *o);
  return state;
}

}  // namespace engine
