// Building animator controllers: states, transitions and parameter defaults.
#include "engine/anim/AnimatorController.h"

#include <iostream>
#include <utility>

namespace engine {

// Builds the data of a state machine and answers lookups by name; nothing here runs the machine.
// Conditions come from two factories and are moved into transitions, which refer to states by name
// alone, so neither end is checked and a transition may be added before its states. The overloads
// funnel into one worker each: states into the AddState that takes a shared clip, transitions into
// the AddTransition that takes a vector. Add functions for both return references, through which
// callers go on setting fields such as the exit time.
Condition Condition::BoolIs(std::string parameter, bool value) {
  Condition c;
  c.kind = Kind::BoolIs;
  c.parameter = std::move(parameter);
  c.value = value;
  return c;
}

Condition Condition::Trigger(std::string parameter) {
  Condition c;
  c.kind = Kind::Trigger;
  c.parameter = std::move(parameter);
  return c;
}

AnimatorTransition& AnimatorTransition::SetExitTime(float fraction) {
  hasExitTime = true;
  exitTime = fraction;
  return *this;
}

AnimatorState& AnimatorController::AddState(std::string name, AnimationClip clip, float speed) {
  return AddState(std::move(name), std::make_shared<const AnimationClip>(std::move(clip)), speed);
}

AnimatorState& AnimatorController::AddState(std::string name,
                                            std::shared_ptr<const AnimationClip> clip,
                                            float speed) {
  // A repeated name overwrites clip and speed in place, so the state keeps its position and
  // references handed out earlier see the new values.
  for (auto& s : states_) {
    if (s.name == name) {
      std::cerr << "ANIM: controller: state '" << name << "' added twice; the later one wins\n";
      s.clip = std::move(clip);
      s.speed = speed;
      return s;
    }
  }
  // Has to run before `name` is moved into the state below. A default set earlier through
  // SetDefaultState is not empty and is therefore kept.
  if (defaultState_.empty()) defaultState_ = name;
  AnimatorState state;
  state.name = std::move(name);
  state.clip = std::move(clip);
  state.speed = speed;
  states_.push_back(std::move(state));
  return states_.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to,
                                                      std::vector<Condition> conditions) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(conditions);
  // Equal transitions are not merged: the same pair of states may be added repeatedly, each time
  // with its own conditions.
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to,
                                                      Condition condition) {
  return AddTransition(std::move(from), std::move(to),
                       std::vector<Condition>{std::move(condition)});
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to,
                                                              std::vector<Condition> conditions) {
  return AddTransition("", std::move(to), std::move(conditions));
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to, Condition condition) {
  return AddTransition("", std::move(to), std::move(condition));
}

void AnimatorController::AddBool(std::string name, bool defaultValue) {
  // Declaring the same bool again overwrites its default.
  boolDefaults_[std::move(name)] = defaultValue;
}

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (const auto& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool AnimatorController::BoolDefault(const std::string& name) const {
  auto it = boolDefaults_.find(name);
  // Looks up with find, so asking for an undeclared name gives false without adding it to the map.
  return it != boolDefaults_.end() && it->second;
}

}  // namespace engine
