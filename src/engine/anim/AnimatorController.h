// The state machine an Animator runs: states that play clips, transitions between them guarded
// by bool and trigger parameters and by how far the source clip has played, and the defaults of
// declared parameters. A controller is a value; its clips are shared, so copies are cheap.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

// One guard of a transition: a bool parameter equals a value, or a trigger is set (and is then
// consumed by the transition that uses it).
struct Condition {
  enum class Kind { BoolIs, Trigger };

  static Condition BoolIs(std::string parameter, bool value);
  static Condition Trigger(std::string parameter);

  Kind kind = Kind::BoolIs;
  std::string parameter;
  bool value = true;  // BoolIs only
};

// A state without a clip plays nothing and counts as finished at once.
struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;  // multiplies the frame time; negative is taken as 0
};

// Taken when every condition holds and, with an exit time, once the source clip has played to
// `exitTime` of its length (1 = the end of a non-looping clip; past 1 counts loop passes). The
// switch is instant and the target starts from its beginning.
struct AnimatorTransition {
  // Sets hasExitTime and exitTime.
  AnimatorTransition& SetExitTime(float fraction);

  std::string from;  // "" = from any state
  std::string to;
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  // Any-state transitions only: whether one may restart the state it leads to.
  bool canTransitionToSelf = false;
};

class AnimatorController {
 public:
  // The first state added is the default one unless SetDefaultState names another. A second
  // state of the same name replaces the first (reported). The reference stays valid.
  AnimatorState& AddState(std::string name, AnimationClip clip, float speed = 1);
  AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                          float speed = 1);
  // Transitions are tried in the order added, any-state ones before those of the current state.
  // The reference stays valid while the controller lives.
  AnimatorTransition& AddTransition(std::string from, std::string to,
                                    std::vector<Condition> conditions = {});
  AnimatorTransition& AddTransition(std::string from, std::string to, Condition condition);
  AnimatorTransition& AddAnyStateTransition(std::string to, std::vector<Condition> conditions = {});
  AnimatorTransition& AddAnyStateTransition(std::string to, Condition condition);
  // Declares a bool with its starting value; undeclared bools start false.
  void AddBool(std::string name, bool defaultValue = false);
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

  const std::string& DefaultStateName() const { return defaultState_; }
  const AnimatorState* FindState(const std::string& name) const;
  bool BoolDefault(const std::string& name) const;
  const std::deque<AnimatorState>& states() const { return states_; }
  const std::deque<AnimatorTransition>& transitions() const { return transitions_; }

 private:
  // Deques: references handed out by the Add functions survive later additions.
  std::deque<AnimatorState> states_;
  std::deque<AnimatorTransition> transitions_;
  std::map<std::string, bool> boolDefaults_;
  std::string defaultState_;
};

}  // namespace engine
