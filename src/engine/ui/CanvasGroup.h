// Fades and locks a whole user-interface subtree at once. Groups nest: alphas multiply, and a
// group that is not interactable (or does not block raycasts) switches off every button below.
// A disabled CanvasGroup component has no effect.
#pragma once

#include "engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public Component {
 public:
  // The alpha this group's object is drawn with: the product of every enabled group on it and
  // on its ancestors.
  float EffectiveAlpha() const;

  float alpha = 1;  // 0..1, multiplies the alpha of everything below
  // False: buttons below cannot be pressed (they still catch the pointer).
  bool interactable = true;
  // False: nothing below catches the pointer, which passes through to what lies underneath.
  bool blocksRaycasts = true;
};

// The combined effect of the enabled canvas groups on an object and all its ancestors.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

GroupState CombinedGroups(const GameObject& object);
// `state` with the enabled groups of `object` alone applied.
GroupState ApplyGroups(GroupState state, const GameObject& object);

}  // namespace engine
