/*
 * Builds two state machines from keyed clips, driven from the play code through the bool "Jump"
 * and the triggers "Start" and "drop". Clips that play once lead back to a resting state through
 * transitions without conditions, taken at the end of the clip.
 */
#include "scene/Animations.h"

namespace game {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Condition;
using engine::Ease;

engine::AnimatorController CharacterAnimations() {
  AnimationClip idle("Idle", 1.2f, true);
  // The last ScaleY key equals the first, so the loop closes without a jump. The single ScaleX and
  // EulerZ keys reset what an interrupted clip may have left.
  idle.AddKey("Body", AnimProperty::ScaleY, 0, 1)
      .AddKey("Body", AnimProperty::ScaleY, 0.6f, 1.04f, Ease::InOutSine)
      .AddKey("Body", AnimProperty::ScaleY, 1.2f, 1)
      .AddKey("Body", AnimProperty::ScaleX, 0, 1)
      .AddKey("Body", AnimProperty::EulerZ, 0, 0);

  // Stretched upwards in the air, squashed for an instant when it lands (back in Idle).
  AnimationClip jump("Jump", 0.15f, false);
  jump.AddKey("Body", AnimProperty::ScaleY, 0, 0.85f)
      .AddKey("Body", AnimProperty::ScaleY, 0.15f, 1.12f, Ease::OutQuad)
      .AddKey("Body", AnimProperty::ScaleX, 0, 1.12f)
      .AddKey("Body", AnimProperty::ScaleX, 0.15f, 0.9f, Ease::OutQuad)
      .AddKey("Body", AnimProperty::EulerZ, 0, 0);

  AnimationClip land("Land", 0.16f, false);
  land.AddKey("Body", AnimProperty::ScaleY, 0, 0.8f)
      .AddKey("Body", AnimProperty::ScaleY, 0.16f, 1, Ease::OutBack)
      .AddKey("Body", AnimProperty::ScaleX, 0, 1.15f)
      .AddKey("Body", AnimProperty::ScaleX, 0.16f, 1, Ease::OutBack);

  // The wriggle before the drop: a quick tilt left and right.
  AnimationClip shake("Shake", 0.6f, false);
  // Seven keys 0.1 seconds apart end at 0.6, the length of the clip and the default dropDelay of
  // the character body; change them together.
  const float tilts[] = {0, 12, -12, 10, -10, 6, 0};
  for (int i = 0; i < 7; ++i) {
    shake.AddKey("Body", AnimProperty::EulerZ, i * 0.1f, tilts[i], Ease::InOutSine);
  }

  engine::AnimatorController c;
  c.AddBool("Jump");
  c.AddState("Idle", idle);
  c.AddState("Jump", jump);
  c.AddState("Land", land);
  c.AddState("Shake", shake);
  c.SetDefaultState("Idle");
  c.AddTransition("Idle", "Jump", Condition::BoolIs("Jump", true));
  // Lets a tap during the landing squash start the next jump without waiting for Idle.
  c.AddTransition("Land", "Jump", Condition::BoolIs("Jump", true));
  c.AddTransition("Jump", "Land", Condition::BoolIs("Jump", false));
  c.AddTransition("Land", "Idle", std::vector<Condition>{}).SetExitTime(1);
  c.AddAnyStateTransition("Shake", Condition::Trigger("Start"));
  c.AddTransition("Shake", "Idle", std::vector<Condition>{}).SetExitTime(1);
  return c;
}

engine::AnimatorController RigAnimations() {
  AnimationClip drop("Drop", 0.9f, false);
  // The empty path addresses the animator's own object. It eases up 0.3 units in 0.25 seconds,
  // then speeds up through the remaining 6.7.
  drop.AddKey("", AnimProperty::PositionY, 0, -5)
      .AddKey("", AnimProperty::PositionY, 0.25f, -4.7f, Ease::OutQuad)
      .AddKey("", AnimProperty::PositionY, 0.9f, 2, Ease::InQuad);

  engine::AnimatorController c;
  // Has no keys, so it sets no height of its own: after a drop the player controller puts the rig
  // back.
  c.AddState("Hang", AnimationClip("Hang", 0, false));
  c.AddState("Drop", drop);
  c.SetDefaultState("Hang");
  c.AddAnyStateTransition("Drop", Condition::Trigger("drop"));
  c.AddTransition("Drop", "Hang", std::vector<Condition>{}).SetExitTime(1);
  return c;
}

}  // namespace game
